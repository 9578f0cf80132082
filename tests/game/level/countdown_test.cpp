// The level countdown: its limits, its display, its start-up text, its end and the 2.1 seconds after.
#include <gtest/gtest.h>

#include <set>

#include "level_rig.hpp"

using namespace eng;
using leveltest::kFrame;
using leveltest::LevelRig;
using leveltest::oneErrorNaming;
using leveltest::runFor;
using leveltest::runUntil;

// Drives the level countdown through a rig and checks what a player would see: the time text, the
// fail reason and whether time still runs. Most cases give the scene a short starting text and
// start level 0, which has no limit of its own, so that text becomes the limit. They then step
// frames until the display reaches "00" and watch the stop that follows 2.1 seconds later. The
// rounding and parsing cases call the timer's static functions directly, without a rig.
TEST(Countdown, EachLevelStartsAtItsOwnLimitAndOtherNumbersKeepTheScenesText) {
    struct Case {
        int level;
        const char* text;
        float seconds;
    };
    const Case cases[] = {{1, "140", 140}, {2, "174", 174},  {3, "153", 153}, {4, "230", 230},
                          {5, "152", 152}, {6, "110", 110},  {7, "156", 156}, {8, "230", 230},
                          {9, "152", 152}, {10, "110", 110}, {0, "600", 600}, {11, "600", 600},
                          {-3, "600", 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelRig rig;
        // The level number is shared state outside the rig, so each case sets it before the scene
        // starts.
        MainMenu::levelNo = c.level;
        rig.app.start(scenes::GameplayScene);
        ASSERT_EQ(TimerTest::Instance.get(), rig.countdown);  // registered on creation, before any start-up
        rig.countdown->LevelsTimer();
        EXPECT_EQ(rig.timeText->text, c.text);  // the display before the first frame
        rig.app.frame(kFrame);
        // The first frame both reads the limit and takes its own time off it. For level 1 that
        // leaves 140 minus one frame, which still rounds to "140".
        EXPECT_NEAR(rig.countdown->timer, c.seconds - kFrame, 1e-4);
        EXPECT_EQ(rig.timeText->text, c.text);
        EXPECT_EQ(rig.app.faultCount(), 0u);
    }
}

TEST(Countdown, TheDisplayRoundsHalfAwayFromZeroWithAtLeastTwoDigits) {
    struct Case {
        float value;
        const char* shown;
    };
    // Halves tell this rounding from round-half-to-even: 2.5 gives "03", not "02". The minus sign
    // follows the rounded value, so -0.49 shows "00" while -0.5 shows "-01", with the two digits
    // counted after the sign.
    const Case cases[] = {{140, "140"},   {139.5f, "140"}, {139.49f, "139"}, {10, "10"},       {9.6f, "10"},
                          {9.4f, "09"},   {2.5f, "03"},    {1, "01"},        {0.5f, "01"},     {0.49f, "00"},
                          {0, "00"},      {-0.0f, "00"},   {-0.49f, "00"},   {-0.5f, "-01"},   {-1.4f, "-01"},
                          {-9.5f, "-10"}, {-12, "-12"},    {99.5f, "100"},   {1e6f, "1000000"}};
    // One string serves every case, so the formatter must replace its contents; appending would
    // turn the second case into "140140".
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TimerTest::format00(c.value, out);
        EXPECT_EQ(out, c.shown);
    }
}

TEST(Countdown, TheStartingTextIsAWholeNumberWithinThirtyTwoBits) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Accepted are blanks at either end, one sign directly before the digits, and leading zeros.
    // Both ends of the 32-bit range pass, and one step beyond either is refused rather than
    // wrapped or clamped.
    const Case cases[] = {
        {"140", true, 140},
        {" 140 ", true, 140},
        {"\t+140\r\n", true, 140},
        {"-5", true, -5},
        {"+0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1 40", false, 0},
        {"14.0", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"140a", false, 0},
        {"++1", false, 0},
        {"- 1", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"\xd9\xa1\xd9\xa2", false, 0},  // digits of another script
        {"\xc2\xa0"
         "12",
         false, 0},  // a no-break space is not skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto v = TimerTest::parseWhole(c.text);
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(Countdown, AStartingTextThatIsNoNumberIsAFaultAndTheCountdownNeverEndsTheLevel) {
    LevelRig rig({.sceneTime = "ten"});
    MainMenu::levelNo = 0;
    rig.app.start(scenes::GameplayScene);
    // Taken before the first frame, because that is when the timer's start-up reads the text and
    // logs the fault.
    const auto seq = rig.app.log().nextSeq();
    rig.app.frame(kFrame);
    EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"TimerTest", "Countdown", "start", "levelTime", "\"ten\""}));
    // From 1, three seconds lead to about -2, so the display passes "00" on the way and an ending
    // would have had its chance.
    rig.countdown->timer = 1;
    runFor(rig.app, 3);
    EXPECT_EQ(rig.timeText->text, "-02");  // still counting and showing
    EXPECT_FALSE(rig.failed());
    EXPECT_EQ(rig.failReason->text, "");
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST(Countdown, EverySecondShowsOnTheWayDownWithTwoDigitsBelowTen) {
    LevelRig rig({.sceneTime = "12"});
    rig.startLevel(0);
    std::vector<std::string> shown{rig.timeText->text};
    // The predicate also records: it notes each change of text before testing for failure, so the
    // closing "00" is in the list.
    runUntil(rig.app, [&] {
        if (shown.back() != rig.timeText->text) shown.push_back(rig.timeText->text);
        return rig.failed();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"12", "11", "10", "09", "08", "07", "06", "05", "04", "03",
                                               "02", "01", "00"}));
}

TEST(Countdown, TheLevelFailsWhenTheDisplayFirstReadsZeroAndTimeStopsTwoPointOneSecondsLater) {
    LevelRig rig({.sceneTime = "3"});
    rig.startLevel(0);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.failed(); }), 0);
    // Less than half a second left, not zero.
    EXPECT_LT(rig.countdown->timer, 0.5f);
    // The end comes on the first frame that rounds to "00", so the timer is at most one frame
    // below 0.5; the extra 1e-4 absorbs float error from repeated subtraction.
    EXPECT_GE(rig.countdown->timer, 0.5f - static_cast<float>(kFrame) - 1e-4f);
    EXPECT_EQ(rig.timeText->text, "00");
    EXPECT_EQ(rig.failReason->text, "Time has been over.");
    EXPECT_EQ(rig.timeScale(), 1);  // the panel at once, time runs on
    const double ended = rig.app.time().time;

    // The truck still meets what lies ahead; the countdown goes on below zero.
    rig.enter("coin");
    EXPECT_EQ(PlayerScript::coins, 10);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.timeScale() == 0; }), 0);
    // The stop can only land on a frame, hence a tolerance in frames.
    EXPECT_NEAR(rig.app.time().time - ended, 2.1, 1.5 * kFrame);
    // Just under 0.5 less 2.1 seconds is about -1.6, which rounds to "-02".
    EXPECT_EQ(rig.timeText->text, "-02");
    // Time stopped: the display stands still.
    runFor(rig.app, 5);
    EXPECT_EQ(rig.timeText->text, "-02");
    EXPECT_TRUE(rig.failed());
}

TEST(Countdown, ATimerPickupAfterTheEndRaisesTheDisplayButIsNotAnnouncedAgain) {
    LevelRig rig({.sceneTime = "2"});
    rig.startLevel(0);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.failed(); }), 0);
    const double ended = rig.app.time().time;
    // Emptied so that a second announcement would show up as new text.
    rig.failReason->text.clear();
    rig.enter("timer");
    EXPECT_EQ(rig.timeText->text, "05");
    ASSERT_GT(runUntil(rig.app, [&] { return rig.timeScale() == 0; }), 0);
    EXPECT_NEAR(rig.app.time().time - ended, 2.1, 1.5 * kFrame);  // the first end's stop still holds
    // Even with time running again through a second "00", nothing is announced.
    const auto routines = rig.app.scheduler().liveRoutines();
    rig.app.setTimeScale(1);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.timeText->text == "00"; }), 0);
    // Longer than 2.1 seconds, so a second stop, had one been started, would have set the time
    // scale back to 0 by now.
    runFor(rig.app, 3);
    EXPECT_EQ(rig.failReason->text, "");
    EXPECT_EQ(rig.app.scheduler().liveRoutines(), routines);
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST(Countdown, AHazardDuringTheLastTwoPointOneSecondsFailsWithItsOwnReasonAtOnce) {
    LevelRig rig({.sceneTime = "1"});
    rig.startLevel(0);
    ASSERT_GT(runUntil(rig.app, [&] { return rig.failed(); }), 0);
    // One second in, the stop from the countdown's end is still pending when the hazard strikes.
    runFor(rig.app, 1);
    rig.enter("water");
    EXPECT_EQ(rig.failReason->text, "you fell down in water.");
    EXPECT_EQ(rig.timeScale(), 0);
    runFor(rig.app, 5);
    EXPECT_EQ(rig.failReason->text, "you fell down in water.");
}

TEST(Countdown, ThePauseHoldsTheCountdownWhereItStands) {
    LevelRig rig;
    rig.startLevel(7);
    runFor(rig.app, 6);
    // Level 7 starts at 156, and six seconds bring it to 150.
    EXPECT_EQ(rig.timeText->text, "150");
    rig.gamePlay->Pause();
    rig.app.frame(kFrame);
    const float held = rig.countdown->timer;
    runFor(rig.app, 60);
    // Exact equality is intended: a paused frame must not take even a rounding error off the
    // timer.
    EXPECT_EQ(rig.countdown->timer, held);
    EXPECT_EQ(rig.timeText->text, "150");
    rig.gamePlay->Resume();
    runFor(rig.app, 1);
    EXPECT_EQ(rig.timeText->text, "149");
}

TEST(Countdown, MissingPanelReferencesAreFaultsAtTheEnd) {
    LevelRig rig({.sceneTime = "1"});
    rig.startLevel(0);
    // Dropped only after the level has started, so the gap is met at the end of the countdown and
    // not at start-up.
    rig.countdown->LevelFailPanel.reset();
    const auto seq = rig.app.log().nextSeq();
    // Four seconds cover the half second to "00" and the 2.1 after it, so a stop or a repeated
    // error would be seen.
    runFor(rig.app, 4);
    // The reason is written and the end announced once; the routine stops at the panel.
    EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"TimerTest", "LevelFailPanel", "missing"}));
    EXPECT_EQ(rig.failReason->text, "Time has been over.");
    EXPECT_EQ(rig.timeScale(), 1);
}
