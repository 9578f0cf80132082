#pragma once
#include <cstdint>

namespace eng {

// The two clocks, sampled once at the start of each frame. Both count from application start and are
// never reset by a scene load. The frame's scaled delta is fixed when the frame begins, so changing the
// time scale takes effect from the next frame on.
struct Time {
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // scaled game clock
    double unscaledTime = 0;      // unscaled clock
    float timeScale = 1;          // 0 pauses game time: no physics, no progress of game-time waits
    std::uint64_t frameCount = 0;  // frames begun so far; the current frame's number
};

enum class Clock : std::uint8_t { Scaled, Unscaled };

}  // namespace eng
