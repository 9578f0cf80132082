#pragma once
// The state that outlives a scene load: plain public statics, one copy per run, zero, false or empty
// when the application starts (each new Application resets them), read and written directly.
// Each script class inherits its statics from here, so they read as MainMenu::levelNo,
// PlayerScript::coins and so on; the scripts that read another's state need only this header.
#include <cstdint>

#include "engine/core/ref.hpp"

class TimerTest;
class AdManager1;

// Scene build indices.
namespace scenes {
constexpr int SplashScene = 0;
constexpr int MenuScene = 1;
constexpr int GameplayScene = 2;
}  // namespace scenes

struct MainMenuStatics {
    enum class mode : std::int32_t { checkpoint = 0, challenging = 1, free = 2 };
    static std::int32_t levelNo;    // 0 until the first level command, then 1 to 10
    static std::int32_t soundNo;    // 0 sound off, 1 sound on
    static std::int32_t controlNo;  // 1 steering wheel, 2 tilt, 3 touch; 0 before any choice
    static std::int32_t carNumber;  // 1 to 3 from the first menu start-up on
    static mode myMode;
    static bool isNext;  // the menu is entered through a finished level's next command
    static bool isP1, isP2, isP3;  // the showcase point the menu camera moves toward
};

struct PlayerScriptStatics {
    static float coins;       // coin score of the current level
    static float checkPoint;  // checkpoints passed in the current level
    static float timer;       // reset with the other two; nothing reads it
};

struct GateOpenStatics {
    static bool isGate;  // a gate volume was entered and the gate is not open yet
};

struct TimerTestStatics {
    // The countdown of the level being played; reads as missing once its scene is gone.
    static eng::Ref<TimerTest> Instance;
};

struct WriteTextStatics {
    static std::int32_t stringIndex;  // index of the current level's mission text
    static bool isLevel;              // the briefing runs and its end is not handled yet
};

struct AdManager1Statics {
    // The one registered ad manager.
    static eng::Ref<AdManager1> instance;
};

struct Loading1Statics {
    static bool isAds;  // set when a level is left for the splash scene; nothing reads it
};

// The persisted unlock progress: "levels", the highest unlocked level (absent reads as 0).
namespace progress {
constexpr const char* kLevelsKey = "levels";
// Reads "levels" with 0 for an absent key.
std::int32_t readLevels();
// Stores "levels" durably at once, so a device that kills the game keeps the progress.
void storeLevels(std::int32_t value);
}  // namespace progress
