#include "game/state/cross_scene.hpp"

#include "engine/core/application.hpp"
#include "engine/platform/prefs.hpp"

std::int32_t MainMenuStatics::levelNo = 0;
std::int32_t MainMenuStatics::soundNo = 0;
std::int32_t MainMenuStatics::controlNo = 0;
std::int32_t MainMenuStatics::carNumber = 0;
MainMenuStatics::mode MainMenuStatics::myMode = MainMenuStatics::mode::checkpoint;
bool MainMenuStatics::isNext = false;
bool MainMenuStatics::isP1 = false;
bool MainMenuStatics::isP2 = false;
bool MainMenuStatics::isP3 = false;
float PlayerScriptStatics::coins = 0;
float PlayerScriptStatics::checkPoint = 0;
float PlayerScriptStatics::timer = 0;
bool GateOpenStatics::isGate = false;
eng::Ref<TimerTest> TimerTestStatics::Instance{"TimerTest.Instance"};
std::int32_t WriteTextStatics::stringIndex = 0;
bool WriteTextStatics::isLevel = false;
eng::Ref<AdManager1> AdManager1Statics::instance{"AdManager1.instance"};
bool Loading1Statics::isAds = false;

namespace {
// A new run of the application starts from the values above.
eng::StaticReset resetCrossSceneState([] {
    MainMenuStatics::levelNo = 0;
    MainMenuStatics::soundNo = 0;
    MainMenuStatics::controlNo = 0;
    MainMenuStatics::carNumber = 0;
    MainMenuStatics::myMode = MainMenuStatics::mode::checkpoint;
    MainMenuStatics::isNext = false;
    MainMenuStatics::isP1 = MainMenuStatics::isP2 = MainMenuStatics::isP3 = false;
    PlayerScriptStatics::coins = PlayerScriptStatics::checkPoint = PlayerScriptStatics::timer = 0;
    GateOpenStatics::isGate = false;
    TimerTestStatics::Instance.reset();
    WriteTextStatics::stringIndex = 0;
    WriteTextStatics::isLevel = false;
    AdManager1Statics::instance.reset();
    Loading1Statics::isAds = false;
});
}  // namespace

namespace progress {

std::int32_t readLevels() { return eng::prefs().getInt(kLevelsKey, 0); }

void storeLevels(std::int32_t value) { eng::prefs().setInt(kLevelsKey, value); }

}  // namespace progress
