// The truck's rules: every tag with its effect and reason, the counters, the fire's delay, the finish
// and its completion, and what a scene that leaves a reference missing gets.
#include <gtest/gtest.h>

#include "level_rig.hpp"

using namespace eng;
using leveltest::kFrame;
using leveltest::LevelRig;
using leveltest::oneErrorNaming;
using leveltest::runFor;

namespace {

// Gives each test a freshly started level 1. Tests that need other options, or a new level for
// each table row, build their own rig and use other suite names, since googletest does not allow
// TEST and TEST_F to share one.
struct TruckRules : ::testing::Test {
    LevelRig rig;
    void SetUp() override { rig.startLevel(1); }
};

}  // namespace

TEST(TruckRulesTags, EveryTagHasItsEffectAndOnlyThat) {
    // One row holds the whole expected result of entering a volume, including what must stay
    // unchanged, so a tag that also triggers another tag's effect is caught.
    struct Case {
        const char* tag;
        float coins, checks, countdownAdded;
        bool gate, volumeHidden, sound, fireShown;
        const char* reason;  // nullptr: the level goes on
    };
    const Case cases[] = {
        {"coin", 10, 0, 0, false, true, true, false, nullptr},
        {"checkpoint", 0, 1, 0, false, true, true, false, nullptr},
        {"timer", 0, 0, 5, false, true, true, false, nullptr},
        {"gate", 0, 0, 0, true, true, false, false, nullptr},
        {"ground", 0, 0, 0, false, false, false, false, "you didn't follow road, and fell down."},
        {"water", 0, 0, 0, false, false, false, false, "you fell down in water."},
        {"fire", 0, 0, 0, false, false, false, true, nullptr},  // fails 2 seconds later
        {"comp1", 0, 0, 0, false, false, false, false, nullptr},
        {"comp2", 0, 0, 0, false, false, false, false, nullptr},
        // Solid-body tags, other spellings and untagged volumes do nothing on entry.
        {"stone", 0, 0, 0, false, false, false, false, nullptr},
        {"Cargo", 0, 0, 0, false, false, false, false, nullptr},
        {"Coin", 0, 0, 0, false, false, false, false, nullptr},
        {"coin ", 0, 0, 0, false, false, false, false, nullptr},
        {"WATER", 0, 0, 0, false, false, false, false, nullptr},
        {"Untagged", 0, 0, 0, false, false, false, false, nullptr},
        {"", 0, 0, 0, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tag '") + c.tag + "'");
        // A new rig for each tag is needed because the counters are static and a failing tag stops
        // time. Starting the level clears both.
        LevelRig rig;
        rig.startLevel(1);
        const float before = rig.countdown->timer;
        const auto plays = rig.pickSound->playCount();
        const auto seq = rig.app.log().nextSeq();
        GameObject& volume = rig.enter(c.tag);
        EXPECT_EQ(PlayerScript::coins, c.coins);
        EXPECT_EQ(PlayerScript::checkPoint, c.checks);
        // The countdown lost one frame meanwhile.
        EXPECT_NEAR(rig.countdown->timer, before + c.countdownAdded - static_cast<float>(kFrame), 1e-3);
        // Either sign is accepted: the static flag still raised, or the first gate's animation
        // already enabled. The test thus does not depend on which of them holds when the frame
        // ends.
        EXPECT_EQ(GateOpen::isGate || rig.gateAnims[0]->enabled(), c.gate);
        EXPECT_EQ(!volume.activeSelf(), c.volumeHidden);
        EXPECT_EQ(rig.pickSound->playCount() - plays, c.sound ? 1u : 0u);
        EXPECT_EQ(rig.fireObj->activeSelf(), c.fireShown);
        EXPECT_EQ(rig.failed(), c.reason != nullptr);
        // Only a failure stops time. Fire has no reason in its row because one frame after entry
        // its two seconds are still running.
        EXPECT_EQ(rig.timeScale(), c.reason ? 0.0f : 1.0f);
        EXPECT_EQ(rig.failReason->text, c.reason ? c.reason : "");
        EXPECT_FALSE(rig.completed());
        // Neither comp1 nor comp2 moves the bar on its own in a fresh level. The finish needs the
        // first before the second.
        EXPECT_FLOAT_EQ(rig.completeImg->fillAmount(), 0);
        EXPECT_TRUE(leveltest::errorsSince(rig.app, seq).empty());
    }
}

// The reason text stays the game's own; the debug log gets one plain line naming what touched what, for
// ground and water alone. Without the scene's road lookup it names the truck and the volume only.
TEST(TruckRulesTags, GroundAndWaterWriteOneDebugLineNamingTheTruckAndTheVolume) {
    // Fire and coin have effects of their own but write no such line, and the capitalised "Ground"
    // shows that the match is exact.
    const std::pair<const char*, bool> cases[] = {
        {"ground", true}, {"water", true}, {"fire", false}, {"coin", false}, {"Ground", false}};
    for (const auto& [tag, logs] : cases) {
        SCOPED_TRACE(tag);
        LevelRig rig;
        rig.startLevel(1);
        const auto seq = rig.app.log().nextSeq();
        GameObject& volume = rig.enter(tag);
        std::vector<std::string> lines;
        // Filters by the phrase and not by the number of lines, so other output during the frame
        // does not disturb the check.
        for (const LogLine& l : rig.app.log().since(seq))
            if (l.text.find("left the road") != std::string::npos) lines.push_back(l.text);
        if (!logs) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Must be an ASSERT, because the next check reads the first element and would run past an
        // empty list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "left the road: '" + rig.truck->name() + "' touched the \"" + tag + "\" volume '" +
                                volume.name() + "'");
    }
}

// Here the tag sits on a solid body and arrives as a collision, not as a trigger entry. Tags that
// work as volumes, such as coin, water or fire, must therefore have no effect at all.
TEST(TruckRulesTags, OnlyAStoneBodyFailsTheLevelOnCollision) {
    struct Case {
        const char* tag;
        bool fails;
    };
    const Case cases[] = {{"stone", true},  {"Stone", false}, {"coin", false},  {"ground", false},
                          {"water", false}, {"fire", false},  {"Cargo", false}, {"Untagged", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        LevelRig rig;
        rig.startLevel(5);
        rig.hit(c.tag);
        EXPECT_EQ(rig.failed(), c.fails);
        EXPECT_EQ(rig.timeScale(), c.fails ? 0.0f : 1.0f);
        EXPECT_EQ(rig.failReason->text, c.fails ? "you hitted the Stone." : "");
        EXPECT_EQ(PlayerScript::coins, 0);
        EXPECT_FALSE(rig.fireObj->activeSelf());
    }
}

TEST_F(TruckRules, StartUpResetsTheCountersAndTheFillAndEveryFrameWritesTheCounters) {
    // Left over from the level before: the start-up clears them.
    PlayerScript::coins = 70;
    PlayerScript::checkPoint = 4;
    PlayerScript::timer = 3;
    rig.player->coinsCounter->text = "stale";
    // The two frames after the request give the new scene time to load, start up and write its
    // counters before they are read.
    rig.app.loadScene(scenes::GameplayScene);
    rig.app.frame(kFrame);
    rig.app.frame(kFrame);
    EXPECT_EQ(PlayerScript::coins, 0);
    EXPECT_EQ(PlayerScript::checkPoint, 0);
    EXPECT_EQ(PlayerScript::timer, 0);
    EXPECT_FLOAT_EQ(rig.completeImg->fillAmount(), 0);
    EXPECT_EQ(rig.coinsText->text, "0");
    EXPECT_EQ(rig.checksText->text, "0");

    // A coin is worth 10, and the text shows whole numbers without decimals. Each entry runs a
    // frame, so the text is already current when it is read.
    const char* coins[] = {"10", "20", "30"};
    for (const char* want : coins) {
        rig.enter("coin");
        EXPECT_EQ(rig.coinsText->text, want);
    }
    rig.enter("checkpoint");
    rig.enter("checkpoint");
    EXPECT_EQ(rig.checksText->text, "2");
    EXPECT_EQ(rig.coinsText->text, "30");
}

TEST_F(TruckRules, APickupIsHiddenInItsOwnNotificationSoItCountsOnce) {
    GameObject& coin = rig.tagged("coin");
    // Entry and stay in one step, then the physics would report it no more.
    rig.enter(coin);
    // The coin is hidden by now, so this second entry must add nothing: the total stays 10, not
    // 20, and the sound is not played again.
    rig.enter(coin);
    EXPECT_EQ(PlayerScript::coins, 10);
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(rig.pickSound->playCount(), 1u);
}

TEST_F(TruckRules, PickupsInQuickSuccessionRestartTheOneSound) {
    rig.enter("coin");
    rig.enter("checkpoint");
    rig.enter("timer");
    // The play count goes up with each start, even when the sound is still running, so three
    // pickups give three although there is a single source.
    EXPECT_EQ(rig.pickSound->playCount(), 3u);
    EXPECT_TRUE(rig.pickSound->isPlaying());
}

TEST_F(TruckRules, ATimerPickupAddsFiveSecondsThatTheNextFrameShows) {
    runFor(rig.app, 10);
    // Two pickups take the display from 130 to 135 and 140. The frame that each entry costs is too
    // short to show in a text of whole seconds.
    EXPECT_EQ(rig.timeText->text, "130");
    rig.enter("timer");
    EXPECT_EQ(rig.timeText->text, "135");
    rig.enter("timer");
    EXPECT_EQ(rig.timeText->text, "140");
}

TEST(TruckRulesFaults, ATimerPickupWithoutCountdownIsAFaultAfterItsSoundAndHiding) {
    LevelRig rig({.countdown = false});
    rig.startLevel(1);
    const auto seq = rig.app.log().nextSeq();
    GameObject& pickup = rig.enter("timer");
    // The countdown is looked up last, so the pickup is used up and its sound played, yet no time
    // is added. The fault does not stop the level.
    EXPECT_TRUE(oneErrorNaming(rig.app, seq,
                               {"PlayerScript", "Truck", "onTriggerEnter", "TimerTest.Instance", "missing"}));
    EXPECT_FALSE(pickup.activeSelf());
    EXPECT_EQ(rig.pickSound->playCount(), 1u);
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST(TruckRulesFaults, TheCountdownOfALevelLeftBehindIsNeverTouched) {
    LevelRig rig;
    rig.startLevel(1);
    // Makes sure that a countdown was registered at first. Otherwise the null found later could
    // mean that there had never been one.
    ASSERT_EQ(TimerTest::Instance.get(), rig.countdown);
    // The next load has no countdown: the registered one is gone with its scene.
    rig.options.countdown = false;
    rig.app.loadScene(scenes::GameplayScene);
    rig.app.frame(kFrame);
    rig.app.frame(kFrame);
    EXPECT_EQ(TimerTest::Instance.get(), nullptr);
    const auto seq = rig.app.log().nextSeq();
    rig.enter("timer");
    // The handle reads as null but still remembers that it once pointed to something, so the error
    // says "destroyed" here and "missing" where no countdown was ever registered.
    EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"TimerTest.Instance", "destroyed"}));
}

TEST(TruckRulesFaults, AMissingReferenceStopsTheStepWhereItStands) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to these plain function pointers. Each row clears one
        // reference, then makes the contact that needs it.
        void (*unset)(PlayerScript&);
        void (*act)(LevelRig&);
        const char* field;
        bool timeStopped;
        float coins;
    };
    const Case cases[] = {
        // The reason comes first: without it nothing of the failure happens.
        {"no reason text", [](PlayerScript& p) { p.levelFailReason.reset(); },
         [](LevelRig& r) { r.enter("water"); }, "levelFailReason", false, 0},
        // Time stopped and the reason written before the panel was needed.
        {"no fail panel", [](PlayerScript& p) { p.levelFailPanel.reset(); },
         [](LevelRig& r) { r.hit("stone"); }, "levelFailPanel", true, 0},
        // The sound comes first: the coin is neither hidden nor counted.
        {"no pickup sound", [](PlayerScript& p) { p.pickSound.reset(); },
         [](LevelRig& r) { r.enter("coin"); }, "pickSound", false, 0},
        {"no fire effect", [](PlayerScript& p) { p.FireObj.reset(); },
         [](LevelRig& r) {
             // Three seconds is longer than the fire's two-second delay, so a routine that went on
             // after the missing effect would fail the level or log a second error within this
             // time.
             r.enter("fire");
             runFor(r.app, 3);
         },
         "FireObj", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelRig rig;
        rig.startLevel(1);
        // The reference is cleared after the start, so the fault comes from the contact and not
        // from the start-up.
        c.unset(*rig.player);
        const auto seq = rig.app.log().nextSeq();
        c.act(rig);
        EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"PlayerScript", c.field, "missing"}));
        EXPECT_EQ(rig.timeScale(), c.timeStopped ? 0.0f : 1.0f);
        // In no case is the level reported as failed, not even in the one without a panel, where
        // time has already stopped.
        EXPECT_FALSE(rig.failed());
        EXPECT_EQ(PlayerScript::coins, c.coins);
    }
}

TEST_F(TruckRules, FireShowsAtOnceAndFailsTheLevelTwoSecondsOfGameTimeLater) {
    GameObject& fire = rig.enter("fire");
    EXPECT_TRUE(rig.fireObj->activeSelf());
    EXPECT_TRUE(fire.activeSelf());  // the volume stays
    const double began = rig.app.time().time;
    // Returns -1 if the failure never comes, which the ASSERT below turns into a clear stop before
    // the timing is checked.
    const int frames = leveltest::runUntil(rig.app, [&] { return rig.failed(); });
    ASSERT_GT(frames, 0);
    // Time moves in whole frames, so the failure can land slightly off the exact two seconds. One
    // and a half frames allow for that and still catch a wrong delay.
    EXPECT_NEAR(rig.app.time().time - began, 2.0, 1.5 * kFrame);
    EXPECT_EQ(rig.failReason->text, "you hitted a mine.");
    EXPECT_EQ(rig.timeScale(), 0);
}

TEST_F(TruckRules, ASecondFireEntryRunsItsOwnFireThatEndsTheSameWay) {
    GameObject& fire = rig.tagged("fire");
    rig.enter(fire);
    runFor(rig.app, 1);
    rig.enter(fire);
    // The first fire began about 2.1 seconds ago and has failed the level. The second, a second
    // younger, has about one second left when time stops.
    runFor(rig.app, 1.1);
    EXPECT_TRUE(rig.failed());
    EXPECT_EQ(rig.timeScale(), 0);
    // The second fire stands still with time; with time running again it fails the same way.
    rig.failReason->text.clear();
    // Clears the traces of the first failure, so that the panel and the text seen later can only
    // come from the second fire.
    rig.failPanel->setActive(false);
    runFor(rig.app, 5);
    EXPECT_FALSE(rig.failed());
    rig.app.setTimeScale(1);
    runFor(rig.app, 1.05);
    EXPECT_TRUE(rig.failed());
    EXPECT_EQ(rig.failReason->text, "you hitted a mine.");
    EXPECT_EQ(rig.timeScale(), 0);
}

TEST_F(TruckRules, APauseDuringTheFireLengthensItByThePause) {
    rig.enter("fire");
    runFor(rig.app, 1);
    rig.gamePlay->Pause();
    runFor(rig.app, 30);
    EXPECT_FALSE(rig.failed());
    rig.gamePlay->Resume();
    // One second before the pause and 0.9 after it make 1.9, still under two. The next 0.15 gives
    // 2.05, while the 30 paused seconds count for nothing.
    runFor(rig.app, 0.9);
    EXPECT_FALSE(rig.failed());
    runFor(rig.app, 0.15);
    EXPECT_TRUE(rig.failed());
}

TEST_F(TruckRules, TheFinishNeedsAComp1VolumeFirst) {
    GameObject& comp2 = rig.tagged("comp2");
    rig.enter(comp2);
    for (int i = 0; i < 10; ++i) rig.stay(comp2);
    EXPECT_FLOAT_EQ(rig.completeImg->fillAmount(), 0);
    // Longer than the three-second completion delay, so a completion wrongly started by comp2
    // alone would show up here.
    runFor(rig.app, 4);
    EXPECT_FALSE(rig.completed());
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST_F(TruckRules, OnceInComp1StandingInComp2FillsTheBarAndCompletesThreeSecondsAfterTheFirstStep) {
    rig.enter("comp1");
    runFor(rig.app, 5);  // long gone from comp1: the finish stays armed
    GameObject& comp2 = rig.tagged("comp2");
    rig.enter(comp2);  // the first qualifying step, with the entry
    const double first = rig.app.time().time;
    EXPECT_NEAR(rig.completeImg->fillAmount(), 0.002f, 1e-6);
    // The entry and nine stays make ten steps of 0.002 each, which gives 0.020.
    for (int i = 0; i < 9; ++i) rig.stay(comp2);
    EXPECT_NEAR(rig.completeImg->fillAmount(), 0.020f, 1e-5);
    // The truck leaves: the fill stops, the completion comes all the same.
    runFor(rig.app, 1);
    EXPECT_NEAR(rig.completeImg->fillAmount(), 0.020f, 1e-5);
    EXPECT_FALSE(rig.completed());
    const int frames = leveltest::runUntil(rig.app, [&] { return rig.completed(); });
    ASSERT_GT(frames, 0);
    EXPECT_NEAR(rig.app.time().time - first, 3.0, 1.5 * kFrame);
    EXPECT_EQ(rig.timeScale(), 0);
    EXPECT_FALSE(rig.failed());
    // The routines started after the first stay frozen with time.
    const auto waiting = rig.app.scheduler().liveRoutines();
    // Each of the ten qualifying steps starts a completion routine of its own. The first one
    // finished and stopped time, so at least nine are left waiting.
    EXPECT_GE(waiting, 9u);
    runFor(rig.app, 10);
    EXPECT_EQ(rig.app.scheduler().liveRoutines(), waiting);
}

TEST_F(TruckRules, TheFillGrowsWithTheTimeScale) {
    rig.enter("comp1");
    GameObject& comp2 = rig.tagged("comp2");
    rig.app.setTimeScale(0.5f);
    rig.enter(comp2);
    rig.stay(comp2);
    // At half speed a step adds 0.001, so two steps reach what a single one adds at full speed.
    EXPECT_NEAR(rig.completeImg->fillAmount(), 0.002f, 1e-6);
}

TEST_F(TruckRules, APauseDuringTheLastThreeSecondsLengthensThem) {
    rig.enter("comp1");
    rig.enter("comp2");
    runFor(rig.app, 2);
    rig.gamePlay->Pause();
    runFor(rig.app, 20);
    rig.gamePlay->Resume();
    EXPECT_FALSE(rig.completed());
    // Two seconds before the pause plus 0.9 make 2.9, short of the three needed. The 0.15 after
    // that brings it to 3.05.
    runFor(rig.app, 0.9);
    EXPECT_FALSE(rig.completed());
    runFor(rig.app, 0.15);
    EXPECT_TRUE(rig.completed());
}

TEST_F(TruckRules, AfterAFailureNoFurtherContactArrives) {
    rig.hit("stone");
    ASSERT_EQ(rig.timeScale(), 0);
    rig.enter("coin");
    rig.enter("water");
    rig.enter("comp1");
    EXPECT_EQ(PlayerScript::coins, 0);
    EXPECT_EQ(rig.failReason->text, "you hitted the Stone.");
    // Three volumes were entered, and each lost two notifications, the entry and the stay of the
    // same step. The count shows that they were dropped before reaching the truck's script, which
    // is why water did not replace the stone's reason.
    EXPECT_EQ(rig.feed->dropped, 6u);
}
