// The mission briefing as the player sees it: typing pace, pauses, closing once, shared texts.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/presentation/sound_controller.hpp"
#include "game/presentation/write_text.hpp"

using namespace eng;

namespace {

// Builds one gameplay scene around a WriteText and drives it frame by frame. A test calls build,
// then until with times counted from start-up, and reads the results through the pointers below,
// which are good only while that scene is loaded.
struct Briefing : ::testing::Test {
    Application app;
    WriteText* wt = nullptr;
    GameObject *panel = nullptr, *typing = nullptr, *levelSound = nullptr, *pausePanel = nullptr;
    Text* area = nullptr;

    void build(int level, std::vector<std::string> texts, float speed = 0.1f) {
        // Set after the Application exists, because a new run starts the statics afresh. The level
        // decides which entry of strings is typed.
        MainMenu::levelNo = level;
        installEngineSystems(app);
        app.registerScene(2, "Gameplay", [=, this](Scene& s) {
            auto& canvas = s.create("Canvas");
            canvas.addComponent<Canvas>();
            panel = &s.create("TextPanel", &canvas);
            auto& textObj = s.create("Mission", panel);
            textObj.addComponent<UiRect>();
            area = &textObj.addComponent<Text>();
            // A marker that tells a cleared text from an untouched one: start-up empties it, a
            // failed start-up leaves it.
            area->text = "scene text";
            typing = &s.create("TypeSound");
            typing->setActive(false);
            levelSound = &s.create("LevelSound");
            levelSound->setActive(false);
            wt = &s.create("Briefing").addComponent<WriteText>();
            wt->TextPanel = panel;
            wt->mysound = levelSound;
            wt->typeWriterSoud = typing;
            wt->textArea = area;
            wt->strings = texts;
            wt->speed = speed;
            pausePanel = &s.create("PausePanel", &canvas);
            pausePanel->setActive(false);
            pausePanel->addComponent<SoundController>().WritingPanel = panel;
        });
        app.start(2);
    }
    // Runs frames until t seconds of game time after the briefing's start-up (which runs in the first
    // frame, 1/64 s in); frames of exactly 1/64 s, so times land on frames.
    void until(double t) {
        while (app.time().time + 1e-9 < t + 1.0 / 64) app.frame(1.0 / 64);
    }
};

}  // namespace

// One wait is 0.125 s, 8 frames, and the first character needs two waits, so n waits show n - 1
// characters: 20 waits give 19, and 21 waits, at 2.625 s, give all 20.
TEST_F(Briefing, TypesOneCodePointPerStepThenClosesTwoSecondsAfterTheEnd) {
    // 20 characters, one of them two bytes long.
    const std::string text = "Deliver the crates\xC3\xA9!";
    build(1, {text, "b", "c", "d", "e", "f", "g"}, 0.125f);
    until(0);
    EXPECT_EQ(area->text, "");
    EXPECT_TRUE(typing->activeInHierarchy());
    EXPECT_TRUE(WriteText::isLevel);
    // The text has 21 bytes but 20 code points, and the length counts the latter.
    EXPECT_EQ(wt->myLength, 20);
    until(0.25);  // two waits: the first character
    EXPECT_EQ(area->text, "D");
    until(0.125 * 20);
    EXPECT_EQ(area->text, "Deliver the crates\xC3\xA9");  // never half a character
    until(0.125 * 21);
    EXPECT_EQ(area->text, text);
    EXPECT_EQ(wt->characterIndex, 21);
    until(0.125 * 21 + 2.0 / 64);
    EXPECT_FALSE(typing->activeInHierarchy());
    EXPECT_FALSE(WriteText::isLevel);
    EXPECT_TRUE(panel->activeInHierarchy());
    until(0.125 * 21 + 2.0);
    EXPECT_TRUE(panel->activeInHierarchy());
    until(0.125 * 21 + 2.0 + 2.0 / 64);
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_TRUE(levelSound->activeInHierarchy());
    // The closing ran once: the level's sound stays as it is from now on.
    levelSound->setActive(false);
    until(10);
    EXPECT_FALSE(levelSound->activeInHierarchy());
    // Every frame wrote the diagnostic line.
    const auto lines = app.log().since(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "AAA:\t20:21");
}

TEST_F(Briefing, APauseFreezesTypingAndTheClosing) {
    // Level 3 types the third text. Three waits give "xy" and the fourth completes "xyz", so the
    // 300 stopped frames must count for nothing.
    build(3, {"a", "b", "xyz", "d", "e", "f", "g"}, 0.125f);
    until(0.375);
    EXPECT_EQ(area->text, "xy");
    app.setTimeScale(0);
    // A plain loop, since until waits for game time to pass and would never return at time scale
    // 0.
    for (int i = 0; i < 300; ++i) app.frame(1.0 / 64);
    EXPECT_EQ(area->text, "xy");
    app.setTimeScale(1);
    until(0.5);
    EXPECT_EQ(area->text, "xyz");
}

// Levels 1 to 7 use index level - 1 and levels 8 to 10 use level - 5, so level 8 types the same
// text as level 4.
TEST(BriefingTexts, EachLevelTypesItsTextAndLevelsEightToTenReuseFourToSix) {
    const std::vector<std::string> texts = {"t0", "t1", "t2", "t3", "t4", "t5", "t6"};
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 3, 4, 5};
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        Application app;
        MainMenu::levelNo = level;
        WriteText* wt = nullptr;
        app.registerScene(0, "G", [&](Scene& s) {
            wt = &s.create("w").addComponent<WriteText>();
            wt->strings = texts;
        });
        app.start(0);
        // Called directly because no frame has run, so start-up has not chosen the text yet.
        wt->selectStringMethod();
        EXPECT_EQ(WriteText::stringIndex, expected[level - 1]);
    }
}

// Level 7 needs index 6 but there are only three texts. The failed lookup is counted as one fault
// instead of ending the application, and it comes before any visible change.
TEST_F(Briefing, AMissingTextStopsStartUpBeforeTheTextIsClearedOrTheSoundShown) {
    build(7, {"a", "b", "c"});
    app.frame(1.0 / 60);
    EXPECT_EQ(app.faultCount(), 1u);
    EXPECT_EQ(area->text, "scene text");
    EXPECT_FALSE(typing->activeInHierarchy());
    EXPECT_NE(app.log().since(0).front().text.find("field 'strings' index 6"), std::string::npos);
}

TEST_F(Briefing, AnEmptyTextClosesAsUsual) {
    build(1, {"", "b", "c", "d", "e", "f", "g"}, 0.125f);
    // With nothing to type, a single wait of 0.125 s remains before the two-second delay, the same
    // n + 1 waits as for longer texts.
    until(0.125 + 2.0 + 2.0 / 64);
    EXPECT_EQ(area->text, "");
    EXPECT_FALSE(panel->activeInHierarchy());
}

TEST_F(Briefing, ThePanelThatPausesAudioHidesTheBriefingAndLiftsThePauseWhenHiddenOrUnloaded) {
    build(1, {"abc", "b", "c", "d", "e", "f", "g"});
    app.frame(1.0 / 60);
    // Activation acts at once, with no frame in between: the audio pauses and WritingPanel is
    // hidden. Deactivation undoes only the pause.
    pausePanel->setActive(true);
    EXPECT_TRUE(audio().paused());
    EXPECT_FALSE(panel->activeSelf());
    pausePanel->setActive(false);
    EXPECT_FALSE(audio().paused());
    EXPECT_FALSE(panel->activeSelf());  // not shown again

    pausePanel->setActive(true);
    app.registerScene(1, "Other", [](Scene&) {});
    app.loadScene(1);
    app.frame(1.0 / 60);
    EXPECT_FALSE(audio().paused());  // a restart with the panel shown must not leave the game silent
}
