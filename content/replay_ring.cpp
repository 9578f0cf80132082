/*
 * Drops outdated frames from the oldest end, then hands the caller a recycled slot to fill.
 */
#include "content/replay_ring.hpp"

#include <algorithm>

namespace content {

// At least one slot, because indexing takes the remainder by the slot count.
ReplayRing::ReplayRing(double seconds, std::size_t capacity) : seconds_(seconds), slots_(std::max<std::size_t>(capacity, 1)) {}

ReplayFrame& ReplayRing::push(double time) {
    while (count_ > 0 && time - (*this)[0].time > seconds_) {
        first_ = (first_ + 1) % slots_.size();
        --count_;
    }
    if (count_ == slots_.size()) {
        first_ = (first_ + 1) % slots_.size();
        --count_;
    }
    ReplayFrame& f = slots_[(first_ + count_) % slots_.size()];
    ++count_;
    // Only time and cargo are reset; the other fields hold the slot's old values until the caller
    // overwrites them.
    f.time = time;
    f.cargo.clear();  // keeps its capacity
    return f;
}

}  // namespace content
