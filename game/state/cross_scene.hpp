#pragma once
// The state that outlives a scene load: plain public statics, one copy per run, back at their start
// values when the application starts (each new Application resets them), read and written directly.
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

// Every field of the cross-scene state, declared once here: its script, type, name and start value.
// The static members below, their definitions, the reset of each new run and the snapshot's "statics"
// all expand from these lists, so a field added to a list is reset and shown, and there is no other
// place to add one. A reference's start value is "none"; it carries its qualified name for faults.
#define HR_MAIN_MENU_STATE(X)                                                                          \
    X(MainMenu, std::int32_t, levelNo, 0)   /* 0 until the first level command, then 1 to 10 */        \
    X(MainMenu, std::int32_t, soundNo, 0)   /* 0 sound off, 1 sound on */                               \
    X(MainMenu, std::int32_t, controlNo, 0) /* 1 steering wheel, 2 tilt, 3 touch; 0 before any choice */ \
    X(MainMenu, std::int32_t, carNumber, 0) /* 1 to 3 from the first menu start-up on */                \
    X(MainMenu, mode, myMode, mode::checkpoint)                                                         \
    X(MainMenu, bool, isNext, false) /* the menu is entered through a finished level's next command */  \
    X(MainMenu, bool, isP1, false)   /* the showcase point the menu camera moves toward */              \
    X(MainMenu, bool, isP2, false)                                                                      \
    X(MainMenu, bool, isP3, false)
#define HR_PLAYER_SCRIPT_STATE(X)                                                   \
    X(PlayerScript, float, coins, 0)      /* coin score of the current level */      \
    X(PlayerScript, float, checkPoint, 0) /* checkpoints passed in the current level */ \
    X(PlayerScript, float, timer, 0)      /* reset with the other two; nothing reads it */
#define HR_GATE_OPEN_STATE(X) \
    X(GateOpen, bool, isGate, false) /* a gate volume was entered and the gate is not open yet */
#define HR_TIMER_TEST_STATE(X) \
    X(TimerTest, eng::Ref<TimerTest>, Instance, none) /* the countdown of the level being played */
#define HR_WRITE_TEXT_STATE(X)                                                            \
    X(WriteText, std::int32_t, stringIndex, 0) /* index of the current level's mission text */ \
    X(WriteText, bool, isLevel, false)         /* the briefing runs and its end is not handled yet */
#define HR_AD_MANAGER1_STATE(X) \
    X(AdManager1, eng::Ref<AdManager1>, instance, none) /* the one registered ad manager */
#define HR_LOADING1_STATE(X) \
    X(Loading1, bool, isAds, false) /* set when a level is left for the splash scene; nothing reads it */

// All of it.
#define HR_CROSS_SCENE_STATE(X) \
    HR_MAIN_MENU_STATE(X)       \
    HR_PLAYER_SCRIPT_STATE(X)   \
    HR_GATE_OPEN_STATE(X)       \
    HR_TIMER_TEST_STATE(X)      \
    HR_WRITE_TEXT_STATE(X)      \
    HR_AD_MANAGER1_STATE(X)     \
    HR_LOADING1_STATE(X)

#define HR_DECLARE_CROSS_SCENE_FIELD(script, type, name, start) static type name;

// Each script's statics, as MainMenu::levelNo and so on.
struct MainMenuStatics {
    enum class mode : std::int32_t { checkpoint = 0, challenging = 1, free = 2 };
    HR_MAIN_MENU_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct PlayerScriptStatics {
    HR_PLAYER_SCRIPT_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct GateOpenStatics {
    HR_GATE_OPEN_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct TimerTestStatics {
    // Reads as missing once its scene is gone.
    HR_TIMER_TEST_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct WriteTextStatics {
    HR_WRITE_TEXT_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct AdManager1Statics {
    HR_AD_MANAGER1_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};
struct Loading1Statics {
    HR_LOADING1_STATE(HR_DECLARE_CROSS_SCENE_FIELD)
};

namespace cross_scene {

// Calls f(qualified name, field) for every field of the cross-scene state, in the order declared.
template <class F>
void forEachField(F&& f) {
#define HR_VISIT_CROSS_SCENE_FIELD(script, type, name, start) f(#script "." #name, script##Statics::name);
    HR_CROSS_SCENE_STATE(HR_VISIT_CROSS_SCENE_FIELD)
#undef HR_VISIT_CROSS_SCENE_FIELD
}

// Puts every field back to its start value, as a new run of the application does.
void resetAll();

}  // namespace cross_scene

// The persisted unlock progress: "levels", the highest unlocked level (absent reads as 0).
namespace progress {
constexpr const char* kLevelsKey = "levels";
// Reads "levels" with 0 for an absent key.
std::int32_t readLevels();
// Stores "levels" durably at once, so a device that kills the game keeps the progress.
void storeLevels(std::int32_t value);
}  // namespace progress
