// The main menu: the 32 command words, the click, the start-up, the back key, the showcase camera, and
// the road from a level command through the loading panel to the gameplay scene.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/frontend/frontend_rig.hpp"

using rig::kFrame;
using mode = MainMenu::mode;

namespace {

struct MenuFixture : ::testing::Test {
    eng::Application app;
    rig::Game game;
    // Stays valid across scene loads, because a build refills the same Menu object in place.
    rig::Menu& m = game.menu;

    void SetUp() override {
        eng::installEngineSystems(app);
        game.registerScenes(app);
        // Builds the scene but runs no start-up yet. A test can still set statics, input or
        // settings here and have open() act on them.
        app.start(scenes::MenuScene);
    }
    // The frame that runs the start-up.
    void open() { app.frame(kFrame); }
    // A running total: tests take it before an action and compare the difference.
    std::uint64_t clicks() const { return m.clickSource->playCount(); }
};

// What the commands may write, beside the panels.
struct Statics {
    // Gathered in one value so that a single comparison also catches a write to something the
    // command should leave alone.
    std::int32_t levelNo, carNumber, controlNo, soundNo;
    mode myMode;
    bool isP1, isP2, isP3;
    float volume;
    // Comparing the volume exactly is fine, as the commands set it to 0 or 1 and the sentinel is
    // 0.5.
    friend bool operator==(const Statics&, const Statics&) = default;
};

// Lets a failed comparison print both sides in words. The mode is printed as a number, which also
// suits the sentinel's 7.
std::ostream& operator<<(std::ostream& os, const Statics& s) {
    return os << "levelNo " << s.levelNo << ", carNumber " << s.carNumber << ", controlNo " << s.controlNo
              << ", soundNo " << s.soundNo << ", myMode " << static_cast<int>(s.myMode) << ", isP " << s.isP1
              << s.isP2 << s.isP3 << ", volume " << s.volume;
}

Statics readStatics() {
    // Filled by position, so the order must follow the members of Statics; two swapped neighbours
    // of the same type would still compile.
    return {MainMenu::levelNo, MainMenu::carNumber, MainMenu::controlNo,
            MainMenu::soundNo, MainMenu::myMode,    MainMenu::isP1,
            MainMenu::isP2,    MainMenu::isP3,      eng::audio().volume()};
}

// Values no command writes, so that every write shows.
constexpr Statics kSentinel{99, 99, 99, 99, static_cast<mode>(7), true, true, true, 0.5f};

void writeStatics(const Statics& s) {
    // Must cover the same values as readStatics; one left out here would keep its earlier value
    // and fail the comparison with the sentinel.
    MainMenu::levelNo = s.levelNo;
    MainMenu::carNumber = s.carNumber;
    MainMenu::controlNo = s.controlNo;
    MainMenu::soundNo = s.soundNo;
    MainMenu::myMode = s.myMode;
    MainMenu::isP1 = s.isP1;
    MainMenu::isP2 = s.isP2;
    MainMenu::isP3 = s.isP3;
    eng::audio().setVolume(s.volume);
}

struct Writes {
    // An empty field means that the word must leave the value alone. The defaults let a case name
    // just the fields it changes.
    std::optional<std::int32_t> levelNo = {}, carNumber = {}, controlNo = {}, soundNo = {};
    std::optional<mode> myMode = {};
    std::optional<int> showcase = {};  // n: isP<n> true, the other two false
    std::optional<float> volume = {};
};

struct CommandCase {
    std::string word;
    // An object missing from this list must keep the state it had before the word.
    std::vector<std::pair<std::string, bool>> shown;  // objects shown (true) or hidden (false) by the word
    Writes writes;
    bool quits = false;
    bool opensStore = false;
};

// Lists the seven panels and the nine toggles and arrows under the names given by the build.
// Lookups take the first match, so the names have to stay unique.
std::vector<std::pair<std::string, eng::GameObject*>> menuObjects(const rig::Menu& m) {
    std::vector<std::pair<std::string, eng::GameObject*>> out;
    for (auto* p : m.panels) out.emplace_back(p->name(), p);
    for (auto* o : {m.soundOn, m.soundOff, m.right1, m.right2, m.left1, m.left2, m.next1, m.next2, m.next3})
        out.emplace_back(o->name(), o);
    return out;
}

using Shown = std::vector<std::pair<std::string, bool>>;
// Only the two panels a level word touches; the ten level cases share it.
const Shown kToLoading{{"LevelPanel", false}, {"LoadingPanel", true}};
const Shown kPlay{{"MainPanel", false}, {"TruckPanel", true}};
const Shown kToLevels{{"TruckPanel", false}, {"LevelPanel", true}};

std::vector<CommandCase> commandCases() {
    // Mind the direction of the sound words: "soundon" hides SoundOn and sets the volume to 0,
    // "soundoff" does the reverse. "checkpoint" and "challenging" show the truck panel without
    // hiding the main panel, which matters for the back key.
    std::vector<CommandCase> cases = {
        {"play", kPlay, {}},
        {"setting", {{"SettingsPanel", true}}, {}},
        {"backfrommode", {{"MainPanel", true}, {"SettingsPanel", false}}, {}},
        {"checkpoint", {{"TruckPanel", true}, {"SettingsPanel", false}}, {.myMode = mode::checkpoint}},
        {"challenging", {{"TruckPanel", true}, {"SettingsPanel", false}}, {.myMode = mode::challenging}},
        {"free",
         {{"FreeModePanel", false}, {"LevelPanel", false}, {"LoadingPanel", true}},
         {.myMode = mode::free}},
        {"steer", {{"SettingsPanel", false}}, {.controlNo = 1}},
        {"tilt", {{"SettingsPanel", false}}, {.controlNo = 2}},
        {"touch", {{"SettingsPanel", false}}, {.controlNo = 3}},
        {"soundon", {{"SoundOn", false}, {"SoundOff", true}}, {.soundNo = 0, .volume = 0.0f}},
        {"soundoff", {{"SoundOn", true}, {"SoundOff", false}}, {.soundNo = 1, .volume = 1.0f}},
        {"left1",
         {{"right1", true},
          {"right2", false},
          {"left1", false},
          {"left2", false},
          {"next1", true},
          {"next2", false},
          {"next3", false}},
         {.showcase = 1}},
        {"right1",
         {{"right1", false},
          {"right2", true},
          {"left1", true},
          {"left2", false},
          {"next1", false},
          {"next2", true},
          {"next3", false}},
         {.showcase = 2}},
        {"right2",
         {{"right1", false},
          {"right2", false},
          {"left1", false},
          {"left2", true},
          {"next1", false},
          {"next2", false},
          {"next3", true}},
         {.showcase = 3}},
        {"next1", kToLevels, {.carNumber = 1}},
        {"next2", kToLevels, {.carNumber = 2}},
        {"next3", kToLevels, {.carNumber = 3}},
        {"backfromcar", {{"TruckPanel", false}, {"MainPanel", true}}, {}},
        {"backfromlevel", {{"TruckPanel", true}, {"LevelPanel", false}}, {}},
        {"rateus", {}, {}, false, true},
        {"yes", {}, {}, true},
        {"no", {{"QuitPanel", false}}, {}},
        // White space at either end and capitals do not change the word.
        {"Play ", kPlay, {}},
        {"PLAY", kPlay, {}},
        {"\t\u00a0pLaY\u3000\n", kPlay, {}},
        {"\u2003 NEXT3\u2029", kToLevels, {.carNumber = 3}},
        // Not commands: only the click.
        {"", {}, {}},
        {"plays", {}, {}},
        {"pl ay", {}, {}},
        {"play\u200b", {}, {}},  // a zero-width space is not white space
        {"PL\u00c4Y", {}, {}},   // only ASCII letters are lower-cased
        {"level0", {}, {}},
        {"level11", {}, {}},
        {"level01", {}, {}},
        {"level-1", {}, {}},
    };
    // The ten level words differ only in the number they store, so they are generated: "level7"
    // expects levelNo 7.
    for (int n = 1; n <= 10; ++n) cases.push_back({"level" + std::to_string(n), kToLoading, {.levelNo = n}});
    return cases;
}

}  // namespace

TEST(MenuCommands, EveryWordClicksOnceAndCarriesOutExactlyItsCommand) {
    int commands = 0;
    for (const auto& c : commandCases()) {
        SCOPED_TRACE("word '" + c.word + "'");
        // A new application for each word, so a quit request or an opened address cannot carry
        // over from the word before.
        eng::Application app;
        eng::installEngineSystems(app);
        rig::Game game;
        game.registerScenes(app);
        app.start(scenes::MenuScene);
        // Runs the start-up first, so that its own writes, such as the truck number, are not taken
        // for the word's.
        app.frame(kFrame);
        const auto objects = menuObjects(game.menu);
        // Each object the word sets starts the other way, so that every show and hide is seen.
        for (const auto& [name, on] : c.shown) {
            auto it = std::find_if(objects.begin(), objects.end(), [&](auto& o) { return o.first == name; });
            // A name misspelt in the table stops the test here, where it would otherwise match
            // nothing and go unnoticed.
            ASSERT_NE(it, objects.end()) << name;
            it->second->setActive(!on);
        }
        std::vector<bool> before;
        // Taken after the flips above, so it is the exact state the word meets.
        for (const auto& o : objects) before.push_back(o.second->activeSelf());
        // Comes after the start-up, which would overwrite some of these values.
        writeStatics(kSentinel);
        const auto clicks = game.menu.clickSource->playCount();
        const auto faults = app.faultCount();

        game.menu.menu->MenuSelection(c.word);

        EXPECT_EQ(game.menu.clickSource->playCount(), clicks + 1);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // For "play" the main panel was set shown and the truck panel hidden, so the word must
            // swap them; the other 14 objects must match the snapshot.
            bool want = before[i];
            for (const auto& [name, on] : c.shown)
                if (name == objects[i].first) want = on;
            EXPECT_EQ(objects[i].second->activeSelf(), want) << objects[i].first;
        }
        // Begins with the sentinel and replaces only what the case lists: for "next2" carNumber
        // goes from 99 to 2 and the rest must still read as the sentinel.
        Statics want = kSentinel;
        const Writes& w = c.writes;
        if (w.levelNo) want.levelNo = *w.levelNo;
        if (w.carNumber) want.carNumber = *w.carNumber;
        if (w.controlNo) want.controlNo = *w.controlNo;
        if (w.soundNo) want.soundNo = *w.soundNo;
        if (w.myMode) want.myMode = *w.myMode;
        if (w.showcase) {
            // All three flags are true in the sentinel, so showcase 2 proves that the command
            // clears the first and third as well as setting the second.
            want.isP1 = *w.showcase == 1;
            want.isP2 = *w.showcase == 2;
            want.isP3 = *w.showcase == 3;
        }
        if (w.volume) want.volume = *w.volume;
        EXPECT_EQ(readStatics(), want);
        EXPECT_EQ(app.quitRequested(), c.quits);
        // The recorded addresses are compared as a whole list, so opening the store twice would
        // fail too.
        EXPECT_EQ(eng::platform().openedUrls(),
                  c.opensStore ? std::vector<std::string>{rig::kStoreUrl} : std::vector<std::string>{});
        EXPECT_EQ(app.faultCount(), faults);
        app.frame(kFrame);  // the rest of the frame: nothing faults later either
        EXPECT_EQ(app.faultCount(), faults);
        // Counts the cases that have an effect, so the total below notices a command dropped from
        // the table. Words that only click are not counted.
        if (!c.shown.empty() || c.writes.levelNo || c.writes.myMode || c.quits || c.opensStore) ++commands;
    }
    EXPECT_EQ(commands, 32 + 4);  // the 32 commands and the four spelled differently
}

TEST_F(MenuFixture, TheStartUpLogsTheTiltResetsTheShowcaseAndLoadsTheGameplaySceneHeldBack) {
    // Values that the start-up has to change; left at their resting values, a missing reset would
    // go unseen.
    MainMenu::isP2 = true;
    MainMenu::carNumber = 3;
    // Set before open(), since the tilt is read during the start-up; the logged number is the x
    // part.
    eng::input().setAcceleration({-0.25f, 0.5f, -1});
    const auto seq = app.log().nextSeq();
    open();
    EXPECT_TRUE(rig::logHas(app, seq, "accelration: -0.25"));
    EXPECT_FALSE(MainMenu::isP1 || MainMenu::isP2 || MainMenu::isP3);
    EXPECT_EQ(MainMenu::carNumber, 1);
    // Has to stop the test on failure, because the next lines follow the pointer.
    ASSERT_TRUE(m.menu->loadOperation());
    EXPECT_EQ(m.menu->loadOperation()->buildIndex(), scenes::GameplayScene);
    EXPECT_FALSE(m.menu->loadOperation()->allowSceneActivation);
    // 40 frames are 10 seconds, far beyond the 3-second wait that follows a level choice. Without
    // a choice the loaded scene must not take over.
    rig::frames(app, 40);  // loaded, but held back for good
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_TRUE(m.shown(MainMenu::MainPanel));
    EXPECT_FALSE(m.shown(MainMenu::LevelPanel));
}

TEST(MenuStartUp, TheSoundTogglesFollowTheGlobalVolume) {
    struct Case {
        float volume;
        bool soundOn, soundOff;
        std::int32_t soundNo;
    };
    // At a volume of 0.5 neither toggle is shown and soundNo keeps the 42 set below, which tells
    // "left alone" from "set to 0 or 1".
    const Case cases[] = {
        {0.0f, false, true, 0}, {1.0f, true, false, 1}, {0.5f, false, false, 42},  // neither: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        eng::Application app;
        eng::installEngineSystems(app);
        rig::Game game;
        game.registerScenes(app);
        app.start(scenes::MenuScene);
        game.menu.soundOn->setActive(false);  // both hidden in the scene: the start-up decides
        game.menu.soundOff->setActive(false);
        MainMenu::soundNo = 42;
        // Belongs between the build and the first frame, as the start-up reads the volume once to
        // choose the toggle.
        eng::audio().setVolume(c.volume);
        app.frame(kFrame);
        EXPECT_EQ(game.menu.soundOn->activeSelf(), c.soundOn);
        EXPECT_EQ(game.menu.soundOff->activeSelf(), c.soundOff);
        EXPECT_EQ(MainMenu::soundNo, c.soundNo);
    }
}

TEST_F(MenuFixture, EnteredThroughANextCommandItOpensAtTheLevelPanelWithTruckOne) {
    // Read by the menu's start-up, so it is set before open(); the same goes for the stored
    // progress below.
    MainMenu::isNext = true;
    MainMenu::levelNo = 3;
    MainMenu::carNumber = 2;
    eng::prefs().setInt("levels", 4);
    open();
    EXPECT_TRUE(m.shown(MainMenu::LevelPanel));
    EXPECT_FALSE(m.shown(MainMenu::MainPanel));
    EXPECT_TRUE(MainMenu::isNext);  // the level's start-up clears it
    EXPECT_EQ(MainMenu::levelNo, 3);
    // The level number is kept, but the truck goes from 2 back to 1.
    EXPECT_EQ(MainMenu::carNumber, 1);
    // Showing the panel opened the buttons up to the stored progress.
    std::vector<bool> open;
    // Level 1 is open from the build. Levels 2 to 4 are opened by the stored 4 when the start-up
    // shows the panel.
    for (auto* b : m.levelButtons) open.push_back(b->interactable);
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true, false, false, false, false, false, false}));
}

TEST_F(MenuFixture, TheBackKeyOpensTheQuitPromptEveryFrameOnlyWhileTheMainPanelIsShown) {
    open();
    const auto before = clicks();
    // The key stays down until it is cleared, and the menu acts on its state in each frame, not on
    // the moment of pressing.
    eng::input().setBackKey(true);
    rig::frames(app, 3);
    EXPECT_TRUE(m.shown(MainMenu::QuitPanel));
    EXPECT_EQ(clicks(), before + 3);  // held: a click on every frame

    // No frame runs before the key is released below; one that did would open the prompt again.
    m.menu->MenuSelection("no");
    EXPECT_FALSE(m.shown(MainMenu::QuitPanel));
    eng::input().setBackKey(false);
    m.menu->MenuSelection("play");  // the main panel is hidden behind the truck panel
    // Counted again here, since "no" and "play" each added a click of their own.
    const auto onTrucks = clicks();
    eng::input().setBackKey(true);
    rig::frames(app, 3);
    EXPECT_FALSE(m.shown(MainMenu::QuitPanel));
    EXPECT_EQ(clicks(), onTrucks);
    // Moves on to the level panel with the key still held: the main panel is hidden there too, so
    // nothing may open.
    m.menu->MenuSelection("next1");
    rig::frames(app, 2);
    EXPECT_FALSE(m.shown(MainMenu::QuitPanel));

    // Settings then a mode: the truck panel opens over a main panel that stays shown.
    m.menu->MenuSelection("backfromlevel");
    m.menu->MenuSelection("backfromcar");
    m.menu->MenuSelection("setting");
    m.menu->MenuSelection("checkpoint");
    ASSERT_TRUE(m.shown(MainMenu::TruckPanel));
    ASSERT_TRUE(m.shown(MainMenu::MainPanel));
    // The first frame since the walk back through the panels. The key is still held and the main
    // panel is active beneath the truck panel, so the prompt opens.
    app.frame(kFrame);
    EXPECT_TRUE(m.shown(MainMenu::QuitPanel));
}

TEST_F(MenuFixture, TheCameraEasesTowardTheChosenTruckByAFixedShareEachFrame) {
    open();
    const eng::Vec3 start = m.cam->transform().position();
    // The start-up cleared the three showcase flags, so the camera has no goal yet.
    rig::frames(app, 5);
    EXPECT_EQ(m.cam->transform().position(), start);  // no arrow yet: it stays where the scene put it

    m.menu->MenuSelection("right1");
    const eng::Vec3 goal = m.p2->transform().position();
    // 20 units, along x alone. Each frame covers 4% of what remains, leaving 19.2 after one frame,
    // 18.432 after two and about 1.73 after sixty.
    const float d0 = (goal - start).length();
    app.setTimeScale(0);  // the easing is per frame, not per second of game time
    for (int n = 1; n <= 60; ++n) {
        // Alternates long and short frames with game time stopped; if either entered the step, the
        // distances would leave the curve.
        app.frame(n % 2 == 0 ? 1.0 / 3 : 1.0 / 120);
        const eng::Vec3 at = m.cam->transform().position();
        EXPECT_NEAR((goal - at).length(), d0 * std::pow(0.96f, static_cast<float>(n)), 1e-4f * d0) << n;
        // Checking x is enough, because the first two marks differ in nothing else.
        EXPECT_LE(at.x, goal.x);  // never past the goal
    }
    m.menu->MenuSelection("right2");
    // The camera has not reached the second mark yet. The new goal takes over from where it
    // stands, with no jump and no need to arrive first.
    const eng::Vec3 from = m.cam->transform().position();
    app.frame(kFrame);
    const eng::Vec3 want = from + (m.p3->transform().position() - from) * 0.04f;
    EXPECT_NEAR((m.cam->transform().position() - want).length(), 0, 1e-4f);
    m.menu->MenuSelection("left1");
    // After 400 frames the remaining share is below a millionth, well inside the tolerance.
    rig::frames(app, 400);
    EXPECT_NEAR((m.cam->transform().position() - m.p1->transform().position()).length(), 0, 1e-3f);
}

TEST_F(MenuFixture, ChoosingALevelShowsTheLoadingPanelAtOnceAndPlaysNoSoonerThanThreeSecondsLater) {
    open();
    m.menu->MenuSelection("play");
    m.menu->MenuSelection("next2");
    // The wait counts game time from this call, so the frames below add up to 1, then 11, then 12.
    m.menu->MenuSelection("level4");
    EXPECT_FALSE(m.shown(MainMenu::LevelPanel));
    EXPECT_TRUE(m.shown(MainMenu::LoadingPanel));
    app.frame(kFrame);
    EXPECT_EQ(m.screen.text->text, "01%");  // the panel's bar starts from empty when first shown
    rig::frames(app, 10);                   // 2.75 s since the level was chosen
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    // The scene is held back up to the last moment; only the end of the wait lets it in.
    EXPECT_FALSE(m.menu->loadOperation()->allowSceneActivation);
    app.frame(kFrame);  // 3 s
    EXPECT_EQ(app.activeSceneIndex(), scenes::GameplayScene);
    // Both choices cross into the gameplay scene as statics, since the menu's objects belong to
    // the scene left behind.
    EXPECT_EQ(MainMenu::levelNo, 4);
    EXPECT_EQ(MainMenu::carNumber, 2);
    // The switch and the new scene's start-up fall in different frames, so the level objects are
    // checked only after this one.
    app.frame(kFrame);  // the level's start-up
    EXPECT_EQ(game.gameplay.shownLevels(), std::vector<int>{4});
    EXPECT_TRUE(game.gameplay.environ->activeSelf());
}

TEST_F(MenuFixture, APauseStretchesTheLoadingWait) {
    open();
    m.menu->MenuSelection("level1");
    app.frame(kFrame);  // the loading bar's start-up sets the time scale to 1
    // Has to come after the frame above: set earlier, the pause would be undone by that start-up.
    app.setTimeScale(0);
    // 7.5 seconds of frames, more than twice the wait, yet none of them counts because game time
    // stands still.
    rig::frames(app, 30);
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    app.setTimeScale(1);
    rig::frames(app, 10);  // 2.75 s of game time since the choice
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    app.frame(kFrame);
    EXPECT_EQ(app.activeSceneIndex(), scenes::GameplayScene);
}

TEST_F(MenuFixture, FreeModeBeforeAnyLevelPlaysWithLevelZeroAndNoLevelObjects) {
    open();
    m.menu->MenuSelection("setting");
    m.menu->MenuSelection("free");
    EXPECT_FALSE(m.shown(MainMenu::FreeModePanel));
    EXPECT_TRUE(m.shown(MainMenu::LoadingPanel));
    // One frame more than the twelve that the wait takes.
    rig::frames(app, 13);
    ASSERT_EQ(app.activeSceneIndex(), scenes::GameplayScene);
    // Free mode stores no level number, so it stays 0 and the gameplay scene matches none of its
    // ten levels.
    EXPECT_EQ(MainMenu::levelNo, 0);
    EXPECT_EQ(MainMenu::myMode, mode::free);
    app.frame(kFrame);
    EXPECT_TRUE(game.gameplay.shownLevels().empty());
    EXPECT_TRUE(game.gameplay.environ->activeSelf());
    EXPECT_EQ(app.faultCount(), 0u);
}

TEST_F(MenuFixture, ALockedLevelButtonSendsNothingNotEvenTheClick) {
    open();
    m.menu->MenuSelection("play");
    m.menu->MenuSelection("next1");
    app.frame(kFrame);
    const auto before = clicks();
    // Goes through the UI at the button's screen position and does not call MenuSelection, so the
    // locked state is what stops it. No progress is stored, so level 2 is still locked.
    eng::ui().click(rig::Menu::buttonPoint(2));
    app.frame(kFrame);
    EXPECT_EQ(clicks(), before);
    EXPECT_TRUE(m.shown(MainMenu::LevelPanel));
    EXPECT_EQ(MainMenu::levelNo, 0);
    // The same road with an open button. It shows that such points do hit buttons, so the silence
    // above came from the lock and not from a miss.
    eng::ui().click(rig::Menu::buttonPoint(1));
    app.frame(kFrame);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(MainMenu::levelNo, 1);
    EXPECT_TRUE(m.shown(MainMenu::LoadingPanel));
}

TEST_F(MenuFixture, YesEndsTheRunWithStatusZeroAfterTheFrame) {
    open();
    // The refusal first: it must hide the prompt without asking to quit.
    m.menu->MenuSelection("no");
    EXPECT_FALSE(app.quitRequested());
    m.menu->MenuSelection("yes");
    app.frame(kFrame);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.exitStatus(), 0);
}

TEST(MenuRateUs, OnlyWebLinksGoToTheDevicesOpener) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {rig::kStoreUrl, true},
        {"http://store.example/app", true},
        {"HTTPS://store.example", true},
        {"https://store.example:8443/a?b=c#d", true},
        {"", false},
        {"store.example/app", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=haulroad", false},
        {"ftp://store.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https:store.example", false},
        {"https://store.example/a b", false},
        {"https://store.example/\n; rm -rf ~", false},
        {"xhttps://store.example", false},
        {" https://store.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        eng::Application app;
        eng::installEngineSystems(app);
        rig::Game game;
        game.registerScenes(app);
        app.start(scenes::MenuScene);
        app.frame(kFrame);
        // Replaces the address given by the build; the menu reads it when the word arrives.
        game.menu.menu->storeUrl = c.url;
        const auto seq = app.log().nextSeq();
        game.menu.menu->MenuSelection("rateus");
        EXPECT_EQ(eng::platform().openedUrls().size(), c.opened ? 1u : 0u);
        // Each case must either open the page or log the refusal, never both and never neither.
        EXPECT_EQ(rig::logHas(app, seq, "error: rateus: the store address"), !c.opened);
        EXPECT_FALSE(rig::logHas(app, seq, "\n"));  // the refused address is logged on one line
    }
}

TEST_F(MenuFixture, AStorePageTheOpenerRefusesIsLogged) {
    open();
    // The address itself passes the check here; it is the opener that reports failure, and that
    // has a message of its own.
    eng::platform().opener = [](const std::string&) { return false; };
    const auto seq = app.log().nextSeq();
    m.menu->MenuSelection("rateus");
    EXPECT_TRUE(rig::logHas(app, seq, "error: rateus: could not open"));
}

TEST_F(MenuFixture, AMenuWithoutItsClickSourceAbandonsThePressWithOneFault) {
    open();
    eng::GameObject& bare = app.activeScene().create("BareMenu");
    // Seven children stand in for the panels, so a missing panel is not the first thing the press
    // runs into.
    for (int i = 0; i < 7; ++i) app.activeScene().create("Panel" + std::to_string(i), &bare);
    auto& menu = bare.addComponent<MainMenu>();
    const auto seq = app.log().nextSeq();
    // The guard turns the fault into a log entry, and the name given here appears in that entry as
    // the step that failed.
    app.guard(&menu, "button", [&] { menu.MenuSelection("play"); });  // as a button press runs it
    EXPECT_TRUE(rig::logHas(app, seq, "scene fault in MainMenu on 'BareMenu' (button): field 'AudioSource'"));
    // "play" would have hidden this panel, so finding it active shows that the click comes before
    // the command's own work.
    EXPECT_TRUE(bare.child(MainMenu::MainPanel).activeSelf());  // abandoned before the command
}

TEST_F(MenuFixture, AMissingPanelIsASceneFaultNamingTheChildAndTheMenuGoesOn) {
    open();
    // This is the last child, so removing it leaves the indices of the other six panels as they
    // were.
    m.panel(MainMenu::FreeModePanel).destroy();
    app.frame(kFrame);
    const auto seq = app.log().nextSeq();
    app.guard(m.menu, "button", [&] { m.menu->MenuSelection("free"); });
    EXPECT_TRUE(rig::logHas(app, seq, "scene fault in MainMenu on 'Menu' (button): field 'child' index 6"));
    // "free" hides the free mode panel before it shows the loading panel, so the fault strikes
    // between the two.
    EXPECT_FALSE(m.shown(MainMenu::LoadingPanel));  // the step was abandoned there
    m.menu->MenuSelection("play");
    EXPECT_TRUE(m.shown(MainMenu::TruckPanel));
    // 20 frames are 5 seconds, past the 3-second wait: the abandoned command must not have started
    // the change of scene.
    rig::frames(app, 20);
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
}
