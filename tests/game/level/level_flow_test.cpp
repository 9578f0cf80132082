// Whole levels as a player plays them: the rules, the countdown, the gates and the HUD together.
#include <gtest/gtest.h>

#include "level_rig.hpp"

using namespace eng;
namespace spot = leveltest::spot;
using leveltest::kFrame;
using leveltest::LevelRig;
using leveltest::press;
using leveltest::runFor;
using leveltest::runUntil;

TEST(LevelFlow, ALevelFromItsStartThroughTheFinishToTheMenusLevelPanel) {
    LevelRig rig;
    MainMenu::soundNo = 1;
    rig.startLevel(2);
    EXPECT_TRUE(rig.coinsObj->activeSelf());
    // Level 2 brings its own 174 seconds, which replace the 600 written in the scene.
    EXPECT_EQ(rig.timeText->text, "174");
    press(rig.app, spot::closeWriting);

    for (int i = 0; i < 3; ++i) rig.enter("coin");
    rig.enter("gate");
    EXPECT_TRUE(rig.gateAnims[1]->enabled());
    runFor(rig.app, 20);
    rig.enter("timer");
    EXPECT_EQ(rig.timeText->text, "159");  // 174 - 20 + 5
    press(rig.app, spot::pause);
    // The pause lasts longer than the 20 seconds played so far, so any leak of paused time would
    // show in the text.
    runFor(rig.app, 30);
    press(rig.app, spot::resume);
    EXPECT_EQ(rig.timeText->text, "159");
    rig.enter("comp1");
    // The volume is kept, because the stays below must come from the same object that was entered.
    GameObject& finish = rig.tagged("comp2");
    rig.enter(finish);
    // Entering has already delivered the first stay, so these make 60. At 0.002 a stay the bar
    // stands at 0.12.
    for (int i = 0; i < 59; ++i) rig.stay(finish);
    EXPECT_NEAR(rig.completeImg->fillAmount(), 0.12f, 1e-4);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.completed(); }), 0);
    EXPECT_EQ(rig.timeScale(), 0);
    // Three coins at 10 each.
    EXPECT_EQ(rig.coinsText->text, "30");
    EXPECT_FALSE(rig.failed());

    press(rig.app, spot::next);
    EXPECT_EQ(rig.app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_TRUE(MainMenu::isNext);
    EXPECT_EQ(rig.timeScale(), 1);
    // The single request comes from the one pause; neither finishing the level nor leaving it adds
    // another.
    EXPECT_EQ(rig.interstitials, 1);
}

TEST(LevelFlow, TheCountdownEndingDuringTheCompletionShowsBothPanelsWithCompletionOnTop) {
    // Level 0 takes its time from the scene's text. Two seconds run out before the completion's
    // wait is over, so the fail panel comes first and the completion must still arrive.
    LevelRig rig({.sceneTime = "2"});
    rig.startLevel(0);
    rig.enter("comp1");
    rig.enter("comp2");
    ASSERT_GT(runUntil(rig.app, [&] { return rig.failed(); }), 0);
    EXPECT_FALSE(rig.completed());
    ASSERT_GT(runUntil(rig.app, [&] { return rig.completed(); }), 0);
    EXPECT_TRUE(rig.failed());
    EXPECT_EQ(rig.timeScale(), 0);
    // The complete panel takes the press aimed at the buttons both panels have there.
    press(rig.app, spot::next);
    EXPECT_EQ(rig.app.activeSceneIndex(), scenes::MenuScene);
}

TEST(LevelFlow, FreeModeBeforeAnyLevelPlaysOnTheScenesOwnValuesAndLogsEachMissingEntry) {
    LevelRig rig;
    rig.startLevel(0);
    EXPECT_EQ(rig.timeText->text, "600");
    EXPECT_EQ(rig.app.faultCount(), 0u);
    rig.enter("coin");
    rig.enter("gate");  // the level has no gate of its own: a fault, and the flag is cleared
    // Level 0 asks for gate index -1. The flag is cleared despite the fault, so the count is still
    // 1 after five more seconds of polling.
    EXPECT_EQ(rig.app.faultCount(), 1u);
    EXPECT_FALSE(GateOpen::isGate);
    runFor(rig.app, 5);
    EXPECT_EQ(rig.app.faultCount(), 1u);
    // The scene's 600 less the five seconds played; the few single frames before them do not show
    // in whole seconds.
    EXPECT_EQ(rig.timeText->text, "595");
    EXPECT_EQ(PlayerScript::coins, 10);
    EXPECT_EQ(rig.timeScale(), 1);
}
