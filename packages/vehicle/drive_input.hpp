#pragma once
// What drives the truck on one step: the pedals and the steering, after the controls have been mapped.
#include <algorithm>
#include <cmath>

namespace vehicle {

struct DriveInput {
    float throttle = 0;  // -1..1: forward, or reverse when negative
    float brake = 0;     // 0..1
    float steer = 0;     // -1..1: negative to the left, positive to the right

    // Each value brought into its range; anything not finite counts as 0.
    DriveInput clamped() const {
        auto fit = [](float v, float lo, float hi) {
            return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
        };
        return {fit(throttle, -1, 1), fit(brake, 0, 1), fit(steer, -1, 1)};
    }
    friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

}  // namespace vehicle
