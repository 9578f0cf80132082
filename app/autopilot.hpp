#pragma once
// The autopilot drives the truck as a player would: through the driving input and the on-screen buttons
// only. It follows the level's route, slows for curves, changes lanes round stones and mines with the lane
// buttons, picks up what lies on its way, and stops in the finish zone. It is both a demo and the proof that
// every level can be finished.
#include "engine/engine.hpp"

namespace hr {

class Autopilot {
public:
    // Call before every frame while the autopilot drives.
    void beforeFrame(eng::Application& app);
    // Lets go of the controls.
    void release(eng::Application& app);

    float targetSpeed() const { return targetSpeed_; }

private:
    struct LevelView;
    int scene_ = -1;
    std::uint64_t sceneLoads_ = 0;
    float distance_ = -1;
    double laneCooldownUntil_ = 0;
    float targetSpeed_ = 0;
};

}  // namespace hr
