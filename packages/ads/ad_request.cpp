/*
 * Gathers the test devices, keywords and extras of a load and renders them as one line of text.
 * The Builder's add calls fill a request it holds and can be chained; build returns a copy, so the
 * same builder can go on to make further requests.
 */
#include "packages/ads/ad_request.hpp"

#include "packages/ads/core.hpp"

namespace ads::mobile {

namespace {

using ads::detail::quoteText;

// Quoting each item keeps a comma inside it apart from the separators: the items a,b and c give
// ["a,b","c"].
std::string listText(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += quoteText(items[i]);
    }
    out += ']';
    return out;
}

}  // namespace

std::string AdRequest::describe() const {
    if (isPlain()) return "plain";
    std::vector<std::string> parts;
    if (!testDevices_.empty()) parts.push_back("testDevices=" + listText(testDevices_));
    if (!keywords_.empty()) parts.push_back("keywords=" + listText(keywords_));
    if (!extras_.empty()) {
        std::string e = "extras={";
        for (std::size_t i = 0; i < extras_.size(); ++i) {
            if (i > 0) e += ',';
            e += quoteText(extras_[i].first);
            e += ':';
            e += quoteText(extras_[i].second);
        }
        e += '}';
        parts.push_back(std::move(e));
    }
    // Empty groups never reached parts, so a request with only keywords gets no stray spaces.
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ' ';
        out += parts[i];
    }
    return out;
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
    request_.testDevices_.push_back(std::move(deviceId));
    return *this;
}
AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
    request_.keywords_.push_back(std::move(keyword));
    return *this;
}
// Pairs are appended, not merged: a key added twice keeps both entries, in the order added.
AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
    request_.extras_.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace ads::mobile
