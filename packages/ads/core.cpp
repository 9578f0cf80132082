#include "packages/ads/core.hpp"

#include <algorithm>
#include <exception>

namespace ads::detail {

namespace {
// The video network draws from its own stream, so the primary network's fills do not depend on how often the
// video network happens to reload.
constexpr std::uint64_t kVideoStream = 0x9e3779b97f4a7c15ULL;
}  // namespace

std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

Core::Core(AdConfig cfg, eng::Log& l) : log(l), config(std::move(cfg)) { reset(config); }

void Core::reset(AdConfig cfg) {
    config = std::move(cfg);
    now = 0.0;
    frame = 0;
    ++epoch;
    closeAfterFrames = config.closeAfterFrames;
    calls.clear();
    mobileDraws = Random(config.seed);
    videoDraws = Random(config.seed ^ kVideoStream);
    queue_.clear();
    fullScreen_.reset();
    fullScreenInfo_.reset();
}

void Core::record(std::string object, std::string operation, std::string arguments, std::string result) {
    calls.record(AdCall{now, frame, std::move(object), std::move(operation), std::move(arguments), std::move(result)});
}

void Core::schedule(double due, std::function<void()> deliver) {
    queue_.push_back(Item{due, nextSeq_++, std::move(deliver)});
}

std::size_t Core::deliverDue() {
    // Take what is due before delivering any of it: what a handler queues waits for the next pump, so a
    // handler that loads again at once with a zero delay cannot loop inside one pump.
    std::vector<Item> due;
    auto isDue = [&](const Item& item) { return item.due <= now; };
    for (Item& item : queue_)
        if (isDue(item)) due.push_back(std::move(item));
    std::erase_if(queue_, [&](const Item& item) { return isDue(item); });
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });

    const std::uint32_t startEpoch = epoch;
    delivering_ = true;
    std::size_t ran = 0;
    for (Item& item : due) {
        if (epoch != startEpoch) break;
        item.deliver();
        ++ran;
    }
    delivering_ = false;
    return ran;
}

void Core::guarded(std::string_view what, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        log.errorf("ads: {} handler failed: {}", what, e.what());
    } catch (...) {
        log.errorf("ads: {} handler failed", what);
    }
}

void Core::openFullScreen(FullScreenAd info, std::function<void(bool)> close) {
    fullScreenInfo_ = std::move(info);
    fullScreen_ = std::move(close);
}

bool Core::closeFullScreen(bool completed) {
    if (!fullScreen_) return false;
    std::function<void(bool)> close = std::move(*fullScreen_);
    fullScreen_.reset();
    fullScreenInfo_.reset();
    close(completed);
    return true;
}

void Core::dropFullScreen() {
    fullScreen_.reset();
    fullScreenInfo_.reset();
}

void Core::closeIfDue() {
    if (fullScreenInfo_ && closeAfterFrames > 0 && frame >= fullScreenInfo_->shownFrame + closeAfterFrames)
        closeFullScreen(true);
}

std::string quoteText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace ads::detail
