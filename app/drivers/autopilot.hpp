#pragma once
// The autopilot drives the truck as a player would: through a script's drive command and the on-screen
// buttons only. It follows the level's route, slows for curves, changes lanes round stones and mines with the lane
// buttons, picks up what lies on its way, and stops in the finish zone. It is both a demo and the proof that
// every level can be finished.
#include "app/drivers/driver.hpp"
#include "engine/engine.hpp"

namespace hr {

class Autopilot final : public Driver {
public:
    void beforeFrame(eng::Application& app) override;
    void release(eng::Application& app) override;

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
