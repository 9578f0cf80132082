#pragma once
// The frames the failure replay keeps: what was drawn each frame, in a ring of the last seconds.
#include <cstddef>
#include <vector>

#include "engine/core/math.hpp"

namespace content {

struct ReplayPose {
    eng::Vec3 position;
    eng::Quat rotation;
};

// What was drawn in one frame.
struct ReplayFrame {
    double time = 0;           // the scaled game clock
    ReplayPose truck;
    float speed = 0;           // metres a second, forwards
    float steer = 0;           // degrees of the steered wheels, positive to the right
    float countdown = 0;       // the countdown's seconds left
    bool fire = false;         // the fire effect at the truck was shown
    int cargoSet = -1;         // which cargo set was shown (-1: none)
    std::vector<ReplayPose> cargo;  // that set's pieces, in scene order
};

// The last `seconds` of game time, never more than `capacity` frames; the oldest frame's slot is reused,
// so once warm the ring allocates nothing.
class ReplayRing {
public:
    ReplayRing(double seconds, std::size_t capacity);
    // The slot for a new frame at this game time; frames more than `seconds` older are dropped.
    ReplayFrame& push(double time);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // 0 is the oldest frame.
    const ReplayFrame& operator[](std::size_t i) const { return slots_[(first_ + i) % slots_.size()]; }
    const ReplayFrame& back() const { return (*this)[count_ - 1]; }
    // Game seconds from the oldest frame to the newest.
    double span() const { return empty() ? 0 : back().time - (*this)[0].time; }
    void clear() { first_ = count_ = 0; }

private:
    double seconds_;
    std::vector<ReplayFrame> slots_;
    std::size_t first_ = 0, count_ = 0;
};

}  // namespace content
