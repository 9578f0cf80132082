#pragma once
// The rule script on the player's truck: its trigger and collision notifications become the course of
// the level. Coins, checkpoints and timer pickups count; a gate volume raises GateOpen::isGate; ground,
// water, fire and stone fail the level; a "comp1" volume arms the finish and standing in a "comp2"
// volume then completes the level 3 seconds of game time later. It also writes the two HUD counters
// every frame. Objects are told apart by their one tag alone, compared exactly.
//
// Nothing here tests whether the level has already ended: every failure and the completion stop time,
// and with time stopped no physics steps run, so no further contacts arrive and waits stand still.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class PlayerScript : public eng::Component, public PlayerScriptStatics {
  public:
    // The tags of the level's volumes and bodies.
    static constexpr std::string_view kCoin = "coin", kCheckpoint = "checkpoint", kTimer = "timer",
                                      kGate = "gate", kGround = "ground", kWater = "water", kFire = "fire",
                                      kComp1 = "comp1", kComp2 = "comp2", kStone = "stone";
    // The reasons shown on the level-fail panel.
    static constexpr std::string_view kGroundReason = "you didn't follow road, and fell down.";
    static constexpr std::string_view kWaterReason = "you fell down in water.";
    static constexpr std::string_view kFireReason = "you hitted a mine.";
    static constexpr std::string_view kStoneReason = "you hitted the Stone.";
    // Seconds of game time between a fire entry and the failure, and between the finish and completion.
    static constexpr double kFireDelay = 2;
    static constexpr double kCompleteDelay = 3;
    // Growth of the finish fill per qualifying notification, times the time scale.
    static constexpr float kFillStep = 0.002f;

    eng::Ref<eng::Image> completeImg{"completeImg"};  // finish progress, 0 to 1
    eng::Ref<eng::Text> levelFailReason{"levelFailReason"};
    eng::Ref<eng::Text> coinsCounter{"coinsCounter"};
    eng::Ref<eng::Text> checkPointCounter{"checkPointCounter"};
    eng::Ref<eng::GameObject> levelFailPanel{"levelFailPanel"};
    eng::Ref<eng::GameObject> levelCompletePanel{"levelCompletePanel"};
    eng::Ref<eng::GameObject> FireObj{"FireObj"};  // the fire effect, hidden until a "fire" entry
    eng::Ref<eng::AudioSource> pickSound{"pickSound"};

    // Where a ground or water contact happened, for the debug line that tells what really failed the
    // level (the reason text stays the game's own). Worked out by the scene, which knows the road; which
    // part of the truck touched comes with the notification itself.
    struct RoadContact {
        float along = 0;   // metres along the route where the volume lies
        float across = 0;  // the truck's distance from the centre line, metres, positive to the driver's left
    };
    // Optional: without it the debug line names only the truck (and its part) and the volume.
    std::function<std::optional<RoadContact>(const eng::GameObject& volume)> whereOnRoad;

    // The completion routine: 3 seconds of game time, then time stops and the complete panel shows.
    eng::Routine levelComplete();

    void start() override;
    void update() override;
    // other: the object that carries the volume's collider (or the other body, for a collision).
    void onTriggerEnter(eng::GameObject& other) override;
    void onTriggerStay(eng::GameObject& other) override;
    void onCollisionEnter(eng::GameObject& other) override;

  private:
    // The rest of a "fire" entry: 2 seconds of game time, then the level fails.
    eng::Routine fireWait();
    // The level-fail steps: reason, time stops, panel.
    void levelFail(std::string_view reason);
    void pick(eng::GameObject& volume);
    // One debug line: which collider of the truck touched which ground or water volume, and where.
    void logLeftRoad(const eng::GameObject& volume);
    // The truck's shapes that touch in the notification being heard ("cab", "frame and cab"); empty when
    // no notification of the physics is being heard (a hook called directly).
    std::string touchingParts() const;

    bool isComplete = false;  // the truck has been inside a "comp1" volume this level
};
