#pragma once
// The level countdown. It registers itself as TimerTest::Instance when created; at start-up it takes
// the chosen level's limit, written as text into levelTime and read back from there (a level number
// outside 1 to 10 keeps the scene's own text). Every frame it counts down in game time, shows whole
// seconds with at least two digits, and the first frame that shows "00" fails the level: the panel
// shows at once and time stops 2.1 seconds of game time later. Timer pickups add 5 seconds to timer.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class TimerTest : public eng::Component, public TimerTestStatics {
  public:
    static constexpr std::string_view kReason = "Time has been over.";
    static constexpr double kStopDelay = 2.1;

    eng::Ref<eng::Text> levelTime{"levelTime"};  // the HUD time, and the carrier of the starting text
    eng::Ref<eng::Text> reason{"reason"};        // the level-fail panel's reason text
    eng::Ref<eng::GameObject> LevelFailPanel{"LevelFailPanel"};
    float timer = 0;  // remaining seconds of game time; overwritten at start-up

    // Writes the current level's starting text into levelTime; any other level number writes nothing.
    void LevelsTimer();
    // The fail routine: panel at once, time stops 2.1 seconds of game time later.
    eng::Routine loadFail();

    void awake() override;
    void start() override;
    void update() override;

    // The starting text of levels 1 to 10, or nullptr for any other number.
    static const char* startingText(int level);
    // A whole number as the countdown reads it: optional white space around an optional sign and ASCII
    // digits, within 32 bits; nothing otherwise.
    static std::optional<std::int32_t> parseWhole(std::string_view s);
    // The custom format "00": rounded half away from zero, at least two digits, "00" for anything that
    // rounds to zero (never "-00").
    static void format00(float value, std::string& out);

  private:
    std::string str;       // the starting text read back from levelTime
    bool isTimer = false;  // armed until the end of time has been announced
    double shownWhole_ = std::nan("");  // the rounded seconds levelTime shows, and that text
    std::string shownText_;
};
