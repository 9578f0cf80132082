/*
 * Formats ad calls as text and keeps the unread ones in a bounded queue that gives up its oldest
 * entry when full.
 */
#include "packages/ads/call_log.hpp"

#include <fmt/format.h>

namespace ads {

std::string AdCall::text() const {
    std::string line = fmt::format("t={:.3f} f={} {} {}", time, frame, object, operation);
    if (!arguments.empty()) line += " " + arguments;
    if (!result.empty()) line += " -> " + result;
    return line;
}

// A capacity of 0 becomes 1, since record would otherwise pop from an empty queue on its first
// call.
CallLog::CallLog(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

void CallLog::record(AdCall call) {
    if (unread_.size() == capacity_) {
        unread_.pop_front();
        ++dropped_;
    }
    unread_.push_back(std::move(call));
}

std::vector<AdCall> CallLog::take() {
    std::vector<AdCall> out(std::make_move_iterator(unread_.begin()), std::make_move_iterator(unread_.end()));
    unread_.clear();
    return out;
}

void CallLog::clear() {
    unread_.clear();
    dropped_ = 0;
}

}  // namespace ads
