#pragma once
// The state driver: it drives from the game's exact state (the truck's pose and speed, the level's route and
// obstacles, read from the scene, not from the drawn frame), limited as a person is: beside the autopilot,
// the proof that people can finish the levels (`--state-driver`, or `--human` as it was called).
//
// - Of that state it takes only what is on screen: the truck's place on the road, its heading and speed, and
//   the road ahead up to a view distance, cut off where a bend turns out of the camera's view; stones and
//   mines on that visible stretch; the finish once it is in view.
// - It decides at most ten times a second, each time on what it saw 200 ms before (its reaction time).
// - It acts only through the game's digital keys, pressed as a person presses them (app/player_keys): gas,
//   brake, left, right, and the lane keys. A decision may be a short tap: it says how long to hold.
#include <cstdint>
#include <deque>
#include <vector>

#include "app/drivers/driver.hpp"
#include "app/player_keys.hpp"
#include "engine/engine.hpp"

namespace hr {

struct HumanLimits {
    double decideEvery = 0.1;   // s between decisions
    double reaction = 0.2;      // s from seeing to acting
    float viewDistance = 70;    // m of road seen ahead
    float viewHalfAngle = 50;   // degrees either side of the truck's heading the camera shows
};

class StateDriver final : public Driver {
  public:
    explicit StateDriver(HumanLimits limits = {}) : limits_(limits) {}

    // It presses and releases its keys, then hands them to the game.
    void beforeFrame(eng::Application& app) override;
    // Lets go of every key.
    void release(eng::Application& app) override;

    const HumanLimits& limits() const { return limits_; }
    std::uint64_t decisions() const { return decisions_; }

  private:
    // What the screen showed at one moment.
    struct Seen {
        double at = 0;  // game time
        eng::Vec3 position;
        float heading = 0;  // radians about up, from the world's +z towards +x
        float speed = 0;    // forward, m/s
        float along = 0;    // where the truck is on the route
        float visibleTo = 0;  // the farthest distance along the route that is on screen
        bool lanes = false;   // lane buttons on screen (a three-lane stretch)
        struct Thing {
            float at, offset;
        };
        std::vector<Thing> obstacles;  // stones and mines on the visible stretch
        bool finishInView = false;
        float finish = 0;
    };
    Seen look(eng::Application& app, eng::GameObject& truck, float speed);
    void decide(eng::Application& app, const Seen& seen, const Seen* before);

    HumanLimits limits_;
    PlayerKeys keys_;
    std::deque<Seen> memory_;
    int scene_ = -1;
    std::uint64_t sceneLoads_ = 0;
    float along_ = -1;
    double nextDecision_ = 0;
    double laneReadyAt_ = 0;
    int steerDir_ = 0;        // the steering key held now: -1 left, +1 right
    int steerFramesLeft_ = 0;  // frames until it is let go
    float steerEstimate_ = 0;  // how far the held key has turned the wheels, as the driver feels it
    std::uint64_t decisions_ = 0;
};

}  // namespace hr
