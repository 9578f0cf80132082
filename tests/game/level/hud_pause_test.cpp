// The level's HUD and pause flow, pressed as a player presses it: start-up, counters, pause and resume,
// and the three ways out of a level (restart, menu through the splash, next to the menu's level panel).
#include <gtest/gtest.h>

#include "level_rig.hpp"

using namespace eng;
namespace spot = leveltest::spot;
using leveltest::kFrame;
using leveltest::LevelRig;
using leveltest::oneErrorNaming;
using leveltest::press;
using leveltest::runFor;

namespace {

// Starts level 4 before each test, a level that shows neither the coin nor the checkpoint counter.
// Tests that need other options or several runs declare a local rig, which hides this one.
struct HudFlow : ::testing::Test {
    LevelRig rig;
    void SetUp() override { rig.startLevel(4); }
    // Counts the plays of the current scene's click source. Each load of the gameplay scene builds
    // a new source, so the count does not carry over a restart.
    std::uint64_t clicks() const { return rig.clickSound ? rig.clickSound->playCount() : 0; }
};

}  // namespace

TEST(HudStartUp, TheLevelStartsWithRunningTimeTheMenusSoundAndNoNextFlag) {
    struct Case {
        int soundNo;
        float volumeBefore, volumeAfter;
    };
    // Sound 1 sets full volume and sound 0 silence, whatever the volume was before. Other values,
    // here 2 and -1, leave it untouched: 0.4 stays 0.4.
    const Case cases[] = {
        {1, 0.0f, 1.0f}, {0, 1.0f, 0.0f}, {1, 1.0f, 1.0f}, {2, 0.4f, 0.4f}, {-1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundNo);
        LevelRig rig;
        MainMenu::soundNo = c.soundNo;
        // Static state survives scene loads, so the flag is raised beforehand to prove that the
        // start-up clears it.
        MainMenu::isNext = true;
        eng::audio().setVolume(c.volumeBefore);
        rig.app.setTimeScale(0);  // as a finished level leaves it
        rig.startLevel(1);
        EXPECT_FALSE(MainMenu::isNext);
        EXPECT_EQ(rig.timeScale(), 1);
        EXPECT_FLOAT_EQ(eng::audio().volume(), c.volumeAfter);
    }
}

TEST(HudStartUp, OnlyLevelTwoShowsTheCoinsAndOnlyLevelThreeTheCheckpoints) {
    // The range goes one past the ten gated levels at either end, so that 0 and 11 are also shown
    // to start without a fault.
    for (int level = 0; level <= 11; ++level) {
        SCOPED_TRACE(level);
        LevelRig rig;
        rig.startLevel(level);
        EXPECT_EQ(rig.coinsObj->activeSelf(), level == 2);
        EXPECT_EQ(rig.checksObj->activeSelf(), level == 3);
        EXPECT_EQ(rig.app.faultCount(), 0u);
    }
}

TEST(HudStartUp, TheStartUpNeverHidesACounterTheSceneShows) {
    LevelRig rig;
    MainMenu::levelNo = 2;
    // The steps of startLevel are written out here, because the counter has to be shown after the
    // scene is built but before the first frame runs the start-up.
    rig.app.start(scenes::GameplayScene);
    rig.checksObj->setActive(true);
    rig.app.frame(kFrame);
    EXPECT_TRUE(rig.coinsObj->activeSelf());
    EXPECT_TRUE(rig.checksObj->activeSelf());
}

TEST_F(HudFlow, PauseStopsTimeAndShowsThePanelAndResumeUndoesBoth) {
    runFor(rig.app, 1);
    press(rig.app, spot::pause);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(rig.timeScale(), 0);
    EXPECT_TRUE(rig.pausePanel->activeSelf());
    EXPECT_EQ(rig.interstitials, 1);
    // The timer value is kept to compare exactly: twenty seconds of frames at time scale 0 must
    // not move it at all.
    const float held = rig.countdown->timer;
    runFor(rig.app, 20);
    EXPECT_EQ(rig.countdown->timer, held);

    // The panel covers the HUD: the pause button cannot be pressed again beneath it.
    press(rig.app, spot::pause);
    // A click count still at 1 shows that the second press never reached the operation, which
    // would have clicked first.
    EXPECT_EQ(clicks(), 1u);

    press(rig.app, spot::resume);
    EXPECT_EQ(clicks(), 2u);
    EXPECT_EQ(rig.timeScale(), 1);
    EXPECT_FALSE(rig.pausePanel->activeSelf());
    runFor(rig.app, 1);
    // One second of play after the resume takes one second off the held value; the thirty or so
    // paused frames and more before it must not count, and two frames of tolerance are allowed.
    EXPECT_NEAR(rig.countdown->timer, held - 1, 2 * kFrame);
    EXPECT_EQ(rig.app.faultCount(), 0u);
}

// The fail panel's image covers the whole screen and takes the press. With no click and no pause
// panel, the pause operation did not run at all.
TEST_F(HudFlow, PauseCannotBePressedOnceAResultPanelIsShown) {
    rig.hit("stone");
    ASSERT_TRUE(rig.failed());
    press(rig.app, spot::pause);
    EXPECT_FALSE(rig.pausePanel->activeSelf());
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(rig.timeScale(), 0);
}

// Each state is reached in a rig of its own and then left through the restart button. The point is
// what must not survive: stopped time, static counters, shown panels and routines still waiting in
// the old scene.
TEST_F(HudFlow, RestartStartsTheSameLevelAfreshFromEveryState) {
    struct Case {
        const char* state;
        void (*reach)(LevelRig&);
    };
    const Case cases[] = {
        {"paused", [](LevelRig& r) { press(r.app, spot::pause); }},
        {"failed", [](LevelRig& r) { r.enter("water"); }},
        {"paused while the fire burns",
         [](LevelRig& r) {
             // The fire is still burning when the pause comes, so its routine is pending at the
             // restart.
             r.enter("fire");
             runFor(r.app, 1);
             press(r.app, spot::pause);
         }},
        {"paused with the completion under way",
         [](LevelRig& r) {
             // The completion needs both volumes, comp1 and then comp2, and shows its panel only
             // after a wait; pausing at once leaves that wait unfinished.
             r.enter("comp1");
             r.enter("comp2");
             press(r.app, spot::pause);
         }},
        {"completed",
         [](LevelRig& r) {
             r.enter("comp1");
             r.enter("comp2");
             runFor(r.app, 3.1);
         }},
        {"countdown over",
         [](LevelRig& r) {
             // With 0.2 seconds left a single frame ends the countdown, and the fail panel it
             // shows carries the restart button pressed below.
             r.countdown->timer = 0.2f;
             r.app.frame(kFrame);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        LevelRig rig;
        rig.startLevel(4);
        // Raises the static counters above zero, so that the zeros expected after the restart mean
        // something.
        rig.enter("coin");
        rig.enter("checkpoint");
        runFor(rig.app, 2);
        c.reach(rig);
        press(rig.app, spot::restart);  // loads at the end of this frame
        // One load came from startLevel and one from the restart; a third would mean the button
        // acted twice.
        EXPECT_EQ(rig.gameplayLoads, 2);
        EXPECT_EQ(rig.app.activeSceneIndex(), scenes::GameplayScene);
        EXPECT_EQ(MainMenu::levelNo, 4);
        rig.app.frame(kFrame);
        EXPECT_EQ(rig.timeScale(), 1);
        EXPECT_EQ(PlayerScript::coins, 0);
        EXPECT_EQ(PlayerScript::checkPoint, 0);
        // Level 4 starts at 230 seconds, and exactly one frame has been played since the load.
        EXPECT_NEAR(rig.countdown->timer, 230 - kFrame, 1e-4);
        // The static instance must point to the new scene's countdown, which the rig stored during
        // the reload, and not to the one that went away with the old scene.
        EXPECT_EQ(TimerTest::Instance.get(), rig.countdown);
        EXPECT_FALSE(rig.failed());
        EXPECT_FALSE(rig.completed());
        EXPECT_FALSE(rig.pausePanel->activeSelf());
        // Nothing of the old level's routines reaches the new one.
        runFor(rig.app, 4);
        // Four seconds outlast the 3.1 after which a completion shows its panel, so a surviving
        // routine would have ended this level by now.
        EXPECT_FALSE(rig.failed());
        EXPECT_FALSE(rig.completed());
        EXPECT_EQ(rig.timeScale(), 1);
    }
}

TEST_F(HudFlow, MenuGoesThroughTheSplashSceneWithTimeRunning) {
    // Falling into the ground volume fails the level and stops time, so the menu operation has to
    // start it again before the splash scene can run.
    rig.enter("ground");
    ASSERT_EQ(rig.timeScale(), 0);
    press(rig.app, spot::menu);
    EXPECT_TRUE(Loading1Statics::isAds);
    EXPECT_EQ(rig.splashLoads, 1);
    EXPECT_EQ(rig.menuLoads, 0);
    EXPECT_EQ(rig.app.activeSceneIndex(), scenes::SplashScene);
    EXPECT_EQ(rig.timeScale(), 1);
    EXPECT_EQ(MainMenu::levelNo, 4);  // the chosen level survives the way back
}

TEST_F(HudFlow, NextGoesToTheMenuSceneWithTheNextFlagWhichTheNextLevelClears) {
    rig.enter("comp1");
    rig.enter("comp2");
    runFor(rig.app, 3.1);
    ASSERT_TRUE(rig.completed());
    press(rig.app, spot::next);
    EXPECT_TRUE(MainMenu::isNext);
    EXPECT_EQ(rig.menuLoads, 1);
    EXPECT_EQ(rig.app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_EQ(rig.timeScale(), 1);
    EXPECT_EQ(MainMenu::levelNo, 4);
    EXPECT_FALSE(Loading1Statics::isAds);
    // The menu would choose a level and load the gameplay scene again.
    rig.app.loadScene(scenes::GameplayScene);
    // The requested load takes effect at the end of this frame, so the new scene's start-up has
    // not run and the flag is still up; the next frame runs the start-up, which clears it.
    rig.app.frame(kFrame);
    EXPECT_TRUE(MainMenu::isNext);
    rig.app.frame(kFrame);
    EXPECT_FALSE(MainMenu::isNext);
}

TEST_F(HudFlow, EveryButtonButClosingTheMissionTextClicksAndOnlyThePauseAsksForAnAd) {
    struct Case {
        const char* op;
        void (GamePlay::*fn)();
        bool clicks, ad;
    };
    const Case cases[] = {{"Pause", &GamePlay::Pause, true, true},
                          {"Resume", &GamePlay::Resume, true, false},
                          {"Restart", &GamePlay::Restart, true, false},
                          {"Menu", &GamePlay::Menu, true, false},
                          {"Next", &GamePlay::Next, true, false},
                          {"CloseWritingPanel", &GamePlay::CloseWritingPanel, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        LevelRig rig;
        rig.startLevel(1);
        // The operations are called through member pointers, since their buttons sit on panels
        // that are not all shown. The guard returns true when the operation ends without a fault,
        // so each one is also shown to run cleanly on level 1.
        EXPECT_TRUE(rig.app.guard(rig.gamePlay, "button", [&] { (rig.gamePlay->*c.fn)(); }));
        EXPECT_EQ(rig.clickSound->playCount(), c.clicks ? 1u : 0u);
        EXPECT_EQ(rig.interstitials, c.ad ? 1 : 0);  // only the pause asks for an ad
    }
}

TEST_F(HudFlow, ClosingTheMissionTextHidesItsPanelOnly) {
    press(rig.app, spot::closeWriting);
    EXPECT_FALSE(rig.writingPanel->activeSelf());
    EXPECT_EQ(rig.timeScale(), 1);
    EXPECT_EQ(clicks(), 0u);
}

// The click comes first in the operation, so its fault stops the pause before it changes time or
// shows the panel.
TEST(HudFaults, WithoutAClickSoundTheOperationIsAbandonedWithAFault) {
    LevelRig rig({.clickSound = false});
    rig.startLevel(1);
    const auto seq = rig.app.log().nextSeq();
    press(rig.app, spot::pause);
    EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"button", "AudioSource", "no click sound"}));
    EXPECT_EQ(rig.timeScale(), 1);
    EXPECT_FALSE(rig.pausePanel->activeSelf());
}

// The ad request comes after the stop and the panel. A fault there therefore leaves a complete
// pause, which the resume button can still undo.
TEST(HudFaults, APauseWithoutAdManagerStaysInForce) {
    struct Case {
        const char* what;
        bool wired;
        const char* field;
    };
    const Case cases[] = {{"hook not wired", false, "requestInterstitial"},
                          {"no ad manager behind the hook", true, "AdManager1.instance"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without wiring the hook stays an empty function, and the fault names the hook's own
        // field instead of the ad manager's.
        LevelRig rig({.adHook = c.wired});
        rig.startLevel(1);
        // What the scene's wiring does when no manager is registered.
        if (c.wired)
            rig.gamePlay->requestInterstitial = [] {
                throw SceneFault("AdManager1.instance", -1, "missing");
            };
        const auto seq = rig.app.log().nextSeq();
        press(rig.app, spot::pause);
        EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"button", c.field}));
        EXPECT_EQ(rig.timeScale(), 0);
        EXPECT_TRUE(rig.pausePanel->activeSelf());
        press(rig.app, spot::resume);
        EXPECT_EQ(rig.timeScale(), 1);
    }
}
