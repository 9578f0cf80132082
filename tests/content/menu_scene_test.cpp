// The menu scene as a player meets it: where it opens, what every button sends and what then shows,
// the locked level buttons, the loading panel over everything, the back key, the road into the gameplay
// scene, and the showcase the camera travels along.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/menu_scene.hpp"
#include "packages/ads/config.hpp"
#include "packages/ads/ads_system.hpp"
#include "content/ui/scene_rig.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"
#include "game/frontend/level_lock_images.hpp"
#include "game/frontend/loading2.hpp"
#include "game/frontend/main_menu.hpp"

namespace {

// Expected panel lists in the tests must follow this order, since shownPanels() walks it: settings
// over the main panel reads {"MainPanel", "SettingsPanel"}, never the reverse.
const std::array<const char*, 7> kPanels{"LoadingPanel", "MainPanel",     "LevelPanel",   "TruckPanel",
                                         "QuitPanel",    "SettingsPanel", "FreeModePanel"};

// The menu isn't opened here. Each test calls open() itself, so it can first store progress, set a
// flag or install the ads system for the start-up to find.
struct MenuScene : ::testing::Test {
    std::unique_ptr<uitest::Game> game = std::make_unique<uitest::Game>();

    // A new run of the application (the stored settings of the old one go with it).
    void restart() {
        // The old game must be gone before the new one is built. Assigning straight away would
        // construct the new game while the old one still lived, and run the old one's destructor
        // last.
        game.reset();
        game = std::make_unique<uitest::Game>();
    }

    // Opens the menu and runs its first frame (the start-up).
    void open() {
        game->app.start(scenes::MenuScene);
        game->frames(1);
    }
    // Looked up anew on each call, because restart() replaces the game and the objects in it.
    MainMenu& menu() { return *game->at("Menu").getComponent<MainMenu>(); }
    // The panels shown, by name, in child order.
    std::vector<std::string> shownPanels() {
        std::vector<std::string> out;
        for (const char* p : kPanels)
            if (game->shown(std::string("Menu/") + p)) out.emplace_back(p);
        return out;
    }
    // The order matters: a press often shows the panel that holds the next button.
    void pressAll(const std::vector<std::string>& paths) {
        for (const auto& p : paths) game->press(p);
    }
};

TEST_F(MenuScene, TheMenuObjectHoldsItsSevenPanelsInOrder) {
    open();
    eng::GameObject& m = game->at("Menu");
    // Seven is the least, as other children may follow the panels. It is asserted so that the loop
    // never asks for a child that isn't there.
    ASSERT_GE(m.childCount(), kPanels.size());
    for (std::size_t i = 0; i < kPanels.size(); ++i) EXPECT_EQ(m.child(static_cast<long>(i)).name(), kPanels[i]);
    EXPECT_NE(m.getComponent<eng::AudioSource>(), nullptr);
    EXPECT_EQ(m.getComponent<eng::AudioSource>()->clip->name, "click");
    EXPECT_GT(m.getComponent<eng::AudioSource>()->clip->length, 0.0f);
    EXPECT_NE(game->at("Menu/LoadingPanel").getComponent<Loading2>(), nullptr);
    EXPECT_NE(game->at("Menu/LevelPanel").getComponent<LevelLockImages>(), nullptr);
    // No ads system is installed in this test, so the menu falls back on the default
    // configuration's address.
    EXPECT_EQ(menu().storeUrl, ads::AdConfig{}.storeUrl);
}

TEST_F(MenuScene, OpensAtTheMainPanelWithTruckOnesArrangement) {
    open();
    EXPECT_EQ(shownPanels(), std::vector<std::string>{"MainPanel"});
    const std::string truck = "Menu/TruckPanel/";
    // The truck panel is still hidden at this point, so the buttons' own flags are checked and not
    // whether they can be seen.
    for (const char* n : {"right1", "next1"}) EXPECT_TRUE(game->at(truck + n).activeSelf()) << n;
    for (const char* n : {"right2", "left1", "left2", "next2", "next3"}) EXPECT_FALSE(game->at(truck + n).activeSelf()) << n;
    EXPECT_TRUE(game->shown("Menu/MainPanel/SoundOn"));
    EXPECT_FALSE(game->shown("Menu/MainPanel/SoundOff"));
    const eng::Vec3 cam = game->at("MenuCamera").transform().position();
    const eng::Vec3 p1 = game->at("Showcase/Stand1/p1").transform().position();
    // The camera starts on the first stand's viewpoint, with no travel towards it in the first
    // frame.
    EXPECT_NEAR((cam - p1).length(), 0.0f, 1e-4f);
}

TEST_F(MenuScene, OpensAtTheLevelPanelAfterAFinishedLevelsNext) {
    // Set before open(), because the start-up chooses the first panel from it.
    MainMenu::isNext = true;
    open();
    EXPECT_EQ(shownPanels(), std::vector<std::string>{"LevelPanel"});
}

TEST_F(MenuScene, EveryFieldOfTheMenuIsSet) {
    open();
    MainMenu& m = menu();
    const std::vector<std::pair<const char*, eng::GameObject*>> fields{
        {"SoundOn", m.SoundOn.get()}, {"SoundOff", m.SoundOff.get()}, {"right1", m.right1.get()},
        {"right2", m.right2.get()},   {"left1", m.left1.get()},       {"left2", m.left2.get()},
        {"next1", m.next1.get()},     {"next2", m.next2.get()},       {"next3", m.next3.get()},
        {"p1", m.p1.get()},           {"p2", m.p2.get()},             {"p3", m.p3.get()},
        {"cam", m.cam.get()}};
    // Two fields tied to the same object would each pass the null check. Collected in a set they
    // fold into one, and the count falls short of the 13 fields.
    std::set<eng::GameObject*> distinct;
    for (const auto& [name, o] : fields) {
        EXPECT_NE(o, nullptr) << name;
        distinct.insert(o);
    }
    EXPECT_EQ(distinct.size(), fields.size());
    EXPECT_NE(m.cam->getComponent<eng::Camera>(), nullptr);
    // The camera the showcase moves must also be the one that draws, or its travel would never be
    // seen.
    EXPECT_EQ(eng::render().activeCamera(game->app), m.cam->getComponent<eng::Camera>());
}

// What one button sends and what the player sees next.
struct Row {
    std::vector<std::string> before;  // presses that lead to the button
    std::string button;
    // The part of the binding after "MainMenu.MenuSelection ", which is what tells the buttons
    // apart.
    std::string word;
    std::vector<std::string> panels;  // shown afterwards
    // Optional, and run after the press. Checks that capture the fixture reach the game through it
    // when they run, so they see the one made by the latest restart.
    std::function<void()> check = {};
};

TEST_F(MenuScene, EveryButtonSendsItsWordAndOpensWhatItShould) {
    const std::string M = "Menu/MainPanel/", T = "Menu/TruckPanel/", L = "Menu/LevelPanel/", S = "Menu/SettingsPanel/";
    const std::vector<std::string> main{"MainPanel"}, truck{"TruckPanel"}, level{"LevelPanel"};
    // Builds a check for the three truck flags. The returned function outlives this call, so it
    // copies the flags; references to them would dangle.
    auto isP = [](bool a, bool b, bool c) {
        return [=] {
            EXPECT_EQ(MainMenu::isP1, a);
            EXPECT_EQ(MainMenu::isP2, b);
            EXPECT_EQ(MainMenu::isP3, c);
        };
    };
    // left2 sends "right1", not a word of its own: from truck three it goes back to truck two,
    // which is where right1 leads from truck one. The mode buttons leave the main panel shown
    // under what they open, and Free leaves the settings shown too. Yes and No are missing because
    // only the back key brings up their prompt.
    const std::vector<Row> rows{
        {{}, M + "Play", "play", truck},
        {{}, M + "Settings", "setting", {"MainPanel", "SettingsPanel"}},
        {{M + "Settings"}, S + "BackFromMode", "backfrommode", main},
        {{M + "Settings"}, S + "Checkpoint", "checkpoint", {"MainPanel", "TruckPanel"},
         [] { EXPECT_EQ(MainMenu::myMode, MainMenu::mode::checkpoint); }},
        {{M + "Settings"}, S + "Challenging", "challenging", {"MainPanel", "TruckPanel"},
         [] { EXPECT_EQ(MainMenu::myMode, MainMenu::mode::challenging); }},
        {{M + "Settings"}, S + "Free", "free", {"LoadingPanel", "MainPanel", "SettingsPanel"},
         [] { EXPECT_EQ(MainMenu::myMode, MainMenu::mode::free); }},
        {{M + "Settings"}, S + "Steer", "steer", main, [] { EXPECT_EQ(MainMenu::controlNo, 1); }},
        {{M + "Settings"}, S + "Tilt", "tilt", main, [] { EXPECT_EQ(MainMenu::controlNo, 2); }},
        {{M + "Settings"}, S + "Touch", "touch", main, [] { EXPECT_EQ(MainMenu::controlNo, 3); }},
        {{}, M + "SoundOn", "soundon", main,
         [this] {
             EXPECT_EQ(eng::audio().volume(), 0.0f);
             EXPECT_TRUE(game->shown("Menu/MainPanel/SoundOff"));
             EXPECT_FALSE(game->shown("Menu/MainPanel/SoundOn"));
         }},
        {{M + "SoundOn"}, M + "SoundOff", "soundoff", main,
         [this] {
             EXPECT_EQ(eng::audio().volume(), 1.0f);
             EXPECT_TRUE(game->shown("Menu/MainPanel/SoundOn"));
         }},
        {{}, M + "RateUs", "rateus", main,
         [] { EXPECT_EQ(eng::platform().openedUrls(), std::vector<std::string>{ads::AdConfig{}.storeUrl}); }},
        {{M + "Play"}, T + "right1", "right1", truck, isP(false, true, false)},
        {{M + "Play", T + "right1"}, T + "right2", "right2", truck, isP(false, false, true)},
        {{M + "Play", T + "right1"}, T + "left1", "left1", truck, isP(true, false, false)},
        {{M + "Play", T + "right1", T + "right2"}, T + "left2", "right1", truck, isP(false, true, false)},
        {{M + "Play"}, T + "next1", "next1", level, [] { EXPECT_EQ(MainMenu::carNumber, 1); }},
        {{M + "Play", T + "right1"}, T + "next2", "next2", level, [] { EXPECT_EQ(MainMenu::carNumber, 2); }},
        {{M + "Play", T + "right1", T + "right2"}, T + "next3", "next3", level,
         [] { EXPECT_EQ(MainMenu::carNumber, 3); }},
        {{M + "Play"}, T + "BackFromCar", "backfromcar", main},
        {{M + "Play", T + "next1"}, L + "BackFromLevel", "backfromlevel", truck},
        {{M + "Play", T + "next1"}, L + "Level1", "level1", {"LoadingPanel"}, [] { EXPECT_EQ(MainMenu::levelNo, 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // A new game for each row, so that a truck, mode or volume chosen in one can't decide the
        // next.
        restart();
        open();
        pressAll(row.before);
        EXPECT_EQ(game->button(row.button).binding, "MainMenu.MenuSelection " + row.word);
        // Counted after the leading presses, which click as well, so that the difference is this
        // button's click alone.
        const auto clicks = game->at("Menu").getComponent<eng::AudioSource>()->playCount();
        game->press(row.button);
        EXPECT_EQ(game->at("Menu").getComponent<eng::AudioSource>()->playCount(), clicks + 1) << "the click";
        EXPECT_EQ(shownPanels(), row.panels);
        // Calling an empty std::function throws, so rows without a check are skipped.
        if (row.check) row.check();
    }
}

TEST_F(MenuScene, EveryCommandWordHasAButton) {
    open();
    std::set<std::string> words;
    const std::string prefix = "MainMenu.MenuSelection ";
    // Buttons on hidden panels are included: only the main panel is shown here, yet the words of
    // the other panels are expected below.
    for (eng::Button* b : uitest::allButtons(game->app)) {
        // Asserted, because cutting the prefix off a binding that lacks it would give a
        // meaningless word.
        ASSERT_EQ(b->binding.rfind(prefix, 0), 0u) << b->gameObject().path() << " is bound to '" << b->binding << "'";
        words.insert(b->binding.substr(prefix.size()));
    }
    std::set<std::string> all{"play",   "setting",  "backfrommode", "checkpoint",  "challenging",   "free",
                              "steer",  "tilt",     "touch",        "soundon",     "soundoff",      "left1",
                              "right1", "right2",   "next1",        "next2",       "next3",         "backfromcar",
                              "rateus", "yes",      "no",           "backfromlevel"};
    for (int i = 1; i <= 10; ++i) all.insert("level" + std::to_string(i));
    EXPECT_EQ(all.size(), 32u);
    // Equal sets work both ways: a word without a button fails, and so does a button with an
    // unlisted word. Buttons that share a word count once, as right1 and left2 do.
    EXPECT_EQ(words, all);
}

TEST_F(MenuScene, LockedLevelButtonsCannotBePressed) {
    open();
    pressAll({"Menu/MainPanel/Play", "Menu/TruckPanel/next1"});
    // With no progress stored only level 1 is open, so the locked ones start at 2.
    for (int level = 2; level <= 10; ++level) {
        const std::string path = "Menu/LevelPanel/Level" + std::to_string(level);
        EXPECT_FALSE(game->button(path).interactable) << path;
        EXPECT_TRUE(game->shown(path + "/Lock")) << path;
        const auto hit = game->hitAt(game->centre(path));
        EXPECT_EQ(hit.button, nullptr) << path;
        EXPECT_EQ(hit.object, &game->at(path)) << "a locked button still takes the press, so nothing beneath does";
        // A click on the spot must do nothing at all: no level is chosen, and the level panel
        // stays.
        game->click(game->centre(path));
        EXPECT_EQ(MainMenu::levelNo, 0);
        EXPECT_EQ(shownPanels(), std::vector<std::string>{"LevelPanel"});
    }
    EXPECT_TRUE(game->button("Menu/LevelPanel/Level1").interactable);
    EXPECT_FALSE(game->shown("Menu/LevelPanel/Level1/Lock"));
}

TEST_F(MenuScene, LevelButtonsOpenUpToTheStoredProgress) {
    // progress as stored -> the highest level whose button can be pressed
    const std::vector<std::pair<int, int>> cases{{0, 1}, {1, 1}, {2, 2}, {4, 4}, {10, 10}, {2147483647, 10}};
    for (const auto& [stored, open] : cases) {
        SCOPED_TRACE(stored);
        restart();
        // This has to come after restart(), which drops the stored settings, and before the level
        // panel is shown with its locks.
        eng::prefs().setInt(progress::kLevelsKey, stored);
        // The loop's variable named open hides the fixture's method, so the method needs this->.
        this->open();
        pressAll({"Menu/MainPanel/Play", "Menu/TruckPanel/next1"});
        for (int level = 1; level <= 10; ++level) {
            const std::string path = "Menu/LevelPanel/Level" + std::to_string(level);
            EXPECT_EQ(game->button(path).interactable, level <= open) << path;
            EXPECT_EQ(game->shown(path + "/Lock"), level > open) << path;
        }
        game->press("Menu/LevelPanel/Level" + std::to_string(open));
        EXPECT_EQ(MainMenu::levelNo, open);
    }
}

TEST_F(MenuScene, TheLoadingPanelDrawsAboveAllAndTakesEveryPress) {
    open();
    // The settings road keeps the main panel shown beneath the loading panel.
    pressAll({"Menu/MainPanel/Settings", "Menu/SettingsPanel/Free"});
    ASSERT_TRUE(game->shown("Menu/LoadingPanel"));
    ASSERT_TRUE(game->shown("Menu/MainPanel"));
    // The list runs from back to front, so whatever comes after the loading panel is drawn over
    // it.
    const auto order = eng::ui().drawOrder(game->app);
    eng::GameObject& loading = game->at("Menu/LoadingPanel");
    // Climbs from the object through its parents, so the panel itself and anything at any depth
    // within it count as inside. Null, which a press on nothing gives, counts as outside.
    auto inLoading = [&](eng::GameObject* o) {
        for (; o != nullptr; o = o->parent())
            if (o == &loading) return true;
        return false;
    };
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(order.empty());
    bool seen = false;
    for (eng::GameObject* o : order) {
        if (o == &loading) seen = true;
        if (seen) {
            EXPECT_TRUE(inLoading(o)) << o->path() << " draws above the loading panel";
        }
    }
    // A grid of 20 by 12 points, 64 pixels apart, covers the 1280 by 720 screen. A gap in the
    // panel larger than that would let one of the presses through to the panels beneath.
    for (float x = 8; x < 1280; x += 64)
        for (float y = 8; y < 720; y += 64) {
            const auto hit = game->hitAt({x, y});
            ASSERT_TRUE(inLoading(hit.object)) << "a press at " << x << "," << y << " reaches "
                                               << (hit.object ? hit.object->path() : std::string("nothing"));
            EXPECT_EQ(hit.button, nullptr);
        }
    // Each working button plays the click, so an unchanged count shows that none of the three
    // below was pressed.
    const auto playsBefore = game->at("Menu").getComponent<eng::AudioSource>()->playCount();
    for (const char* b : {"Menu/MainPanel/Play", "Menu/MainPanel/SoundOn", "Menu/SettingsPanel/Checkpoint"})
        game->click(game->centre(b));
    EXPECT_EQ(game->at("Menu").getComponent<eng::AudioSource>()->playCount(), playsBefore) << "nothing was pressed";
    EXPECT_EQ(shownPanels(), (std::vector<std::string>{"LoadingPanel", "MainPanel", "SettingsPanel"}));
    // SoundOn would have set the volume to 0, so full volume confirms that its press never
    // arrived.
    EXPECT_EQ(eng::audio().volume(), 1.0f);
}

TEST_F(MenuScene, TheLoadingBarFillsWhileTheLevelLoads) {
    open();
    pressAll({"Menu/MainPanel/Play", "Menu/TruckPanel/next1", "Menu/LevelPanel/Level1"});
    auto& bar = *game->at("Menu/LoadingPanel/Bar/Fill").getComponent<eng::Image>();
    auto& percent = *game->at("Menu/LoadingPanel/Percent").getComponent<eng::Text>();
    // The panel starts in the frame of the press that shows it and takes its first step there, so the
    // first frame drawn with it reads 01%, never the scene's 00%; then it fills 0.0077 a frame.
    EXPECT_NEAR(bar.fillAmount(), 0.0077f, 1e-6);
    EXPECT_EQ(percent.text, "01%");
    // Nine more frames make ten steps: 10 × 0.0077 = 0.077, or 7.7 %, which reads 08%. Like the
    // first step's 0.77 %, shown as 01%, it isn't cut down to the whole number below.
    game->frames(9);
    EXPECT_NEAR(bar.fillAmount(), 10 * 0.0077f, 1e-4);
    EXPECT_EQ(percent.text, "08%");
}

TEST_F(MenuScene, TheBackKeyOnTheMainPanelOpensTheQuitPrompt) {
    open();
    // The key is down for a single frame and let go before anything is checked or pressed.
    eng::input().setBackKey(true);
    game->frames(1);
    eng::input().setBackKey(false);
    EXPECT_EQ(shownPanels(), (std::vector<std::string>{"MainPanel", "QuitPanel"}));
    EXPECT_EQ(game->button("Menu/QuitPanel/No").binding, "MainMenu.MenuSelection no");
    // The prompt covers the main panel: its buttons cannot be reached.
    EXPECT_NE(game->hitAt(game->centre("Menu/MainPanel/Play")).object, &game->at("Menu/MainPanel/Play"));
    game->press("Menu/QuitPanel/No");
    EXPECT_EQ(shownPanels(), std::vector<std::string>{"MainPanel"});
    EXPECT_FALSE(game->app.quitRequested());

    // No has closed the prompt, so the key has to open it again before Yes can be pressed.
    eng::input().setBackKey(true);
    game->frames(1);
    eng::input().setBackKey(false);
    EXPECT_EQ(game->button("Menu/QuitPanel/Yes").binding, "MainMenu.MenuSelection yes");
    game->press("Menu/QuitPanel/Yes");
    // Yes only asks the application to quit; the game object lives on, so its exit status can
    // still be read.
    EXPECT_TRUE(game->app.quitRequested());
    EXPECT_EQ(game->app.exitStatus(), 0);
}

TEST_F(MenuScene, TheQuitPromptOpensAboveEveryPanelAndTakesThePresses) {
    // The settings panel, and on the settings road the loading panel, stay shown over the main panel,
    // where the back key opens the prompt.
    const std::vector<std::vector<std::string>> roads{
        {}, {"Menu/MainPanel/Settings"}, {"Menu/MainPanel/Settings", "Menu/SettingsPanel/Free"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.empty() ? "main panel" : road.back());
        restart();
        open();
        pressAll(road);
        eng::input().setBackKey(true);
        game->frames(1);
        eng::input().setBackKey(false);
        ASSERT_TRUE(game->shown("Menu/QuitPanel"));
        const auto order = eng::ui().drawOrder(game->app);
        // The last object drawn is the topmost one. The prefix has no closing slash, so the
        // prompt's panel itself may be last as well as one of its children.
        EXPECT_EQ(order.back()->path().rfind("Menu/QuitPanel", 0), 0u) << order.back()->path() << " draws above the prompt";
        // Yes and No are what a finger on them presses; nothing of the panels beneath can be.
        for (const char* b : {"Menu/QuitPanel/Yes", "Menu/QuitPanel/No"})
            EXPECT_EQ(game->hitAt(game->centre(b)).button, &game->button(b)) << b;
        // Hit tests at two places can't speak for the other buttons, so each one that can be
        // pressed at all must belong to the prompt.
        for (eng::Button* b : uitest::pressable(game->app))
            EXPECT_EQ(b->gameObject().path().rfind("Menu/QuitPanel/", 0), 0u) << b->gameObject().path() << " can be pressed";
        // The prompt must also close again over the loading panel, which takes every press when it
        // is on top.
        game->press("Menu/QuitPanel/No");
        EXPECT_FALSE(game->shown("Menu/QuitPanel"));
    }
}

TEST_F(MenuScene, TheSettingsMarkTheModeAndSchemeInForce) {
    const std::string S = "Menu/SettingsPanel/";
    // Gives the buttons marked as chosen. Each has two marks, a frame beside it (such as
    // "TiltChosen") and a badge within it ("Tilt/Chosen"), and both must be shown or hidden
    // together. The settings panel has to be open, or nothing counts as shown.
    auto marked = [&] {
        std::vector<std::string> out;
        for (const char* b : {"Checkpoint", "Challenging", "Free", "Steer", "Tilt", "Touch"}) {
            const bool frame = game->shown(S + b + "Chosen"), badge = game->shown(S + b + "/Chosen");
            EXPECT_EQ(frame, badge) << b;
            if (frame) out.emplace_back(b);
        }
        return out;
    };
    struct Case {
        std::vector<std::string> road;  // presses before the settings are opened (again)
        std::vector<std::string> marks;
    };
    // The mode and the control scheme are marked independently, so Tilt leaves Checkpoint marked.
    // In the last case Steer takes the mark over from Touch. A scheme button returns to the main
    // panel and Challenging goes on to the truck panel, which is why that road needs BackFromCar
    // before the settings can be opened again.
    const std::vector<Case> cases{
        {{}, {"Checkpoint"}},  // a fresh run: checkpoint mode, no scheme chosen yet
        {{"Menu/MainPanel/Settings", S + "Challenging", "Menu/TruckPanel/BackFromCar"}, {"Challenging"}},
        {{"Menu/MainPanel/Settings", S + "Tilt"}, {"Checkpoint", "Tilt"}},
        {{"Menu/MainPanel/Settings", S + "Touch", "Menu/MainPanel/Settings", S + "Steer"}, {"Checkpoint", "Steer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road.empty() ? "fresh" : c.road.back());
        restart();
        open();
        pressAll(c.road);
        game->press("Menu/MainPanel/Settings");
        EXPECT_EQ(marked(), c.marks);
        // A mark never takes a press meant for its button.
        for (const auto& m : c.marks) EXPECT_EQ(game->hitAt(game->centre(S + m)).button, &game->button(S + m)) << m;
    }
}

TEST_F(MenuScene, TheBackKeyDoesNothingOnTheTruckPanel) {
    open();
    game->press("Menu/MainPanel/Play");
    eng::input().setBackKey(true);
    // Held over several frames, so a reaction that came a frame late would show as well.
    game->frames(3);
    eng::input().setBackKey(false);
    EXPECT_EQ(shownPanels(), std::vector<std::string>{"TruckPanel"});
}

TEST_F(MenuScene, FreeModeAndALevelStartTheGameplaySceneAfterThreeSeconds) {
    const std::vector<std::vector<std::string>> roads{
        {"Menu/MainPanel/Settings", "Menu/SettingsPanel/Free"},
        {"Menu/MainPanel/Play", "Menu/TruckPanel/next1", "Menu/LevelPanel/Level1"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.back());
        restart();
        open();
        // The background load runs from the menu's start-up on, and waits for the word.
        ASSERT_NE(menu().loadOperation(), nullptr);
        // The scene may load in the background but not take over until this flag is set, so the
        // menu stays up however early loading ends.
        EXPECT_FALSE(menu().loadOperation()->allowSceneActivation);
        // Idle frames before any choice: time alone must not start the gameplay scene.
        game->frames(20);
        EXPECT_EQ(game->app.activeSceneIndex(), scenes::MenuScene);
        EXPECT_EQ(game->gameplayLoads, 0);
        pressAll(road);
        // Stops one frame short of three seconds, and the single frame after it must make the
        // switch. A delay one frame shorter or longer fails.
        game->frames(3 * uitest::kFramesPerSecond - 1);
        EXPECT_EQ(game->app.activeSceneIndex(), scenes::MenuScene) << "before 3 seconds";
        game->frames(1);
        EXPECT_EQ(game->app.activeSceneIndex(), scenes::GameplayScene);
        EXPECT_EQ(game->gameplayLoads, 1);
    }
    // Only the second road picks a level, and it ran last, so its choice must have survived the
    // change of scene.
    EXPECT_EQ(MainMenu::levelNo, 1);
}

TEST_F(MenuScene, RateUsOpensTheConfiguredStorePage) {
    ads::AdConfig config;
    config.storeUrl = "https://store.example/haulroad";
    // Installed before open(), since the menu takes its store address during the start-up. The
    // button then opens that address and not the default.
    ads::installAdsSystem(game->app, config);
    open();
    EXPECT_EQ(menu().storeUrl, config.storeUrl);
    game->press("Menu/MainPanel/RateUs");
    EXPECT_EQ(eng::platform().openedUrls(), std::vector<std::string>{config.storeUrl});
}

// ---- the showcase ----

// Where a point lands across the screen through the menu camera: -1 the left edge, 1 the right edge
// (beyond either: off screen); nothing when it lies behind the camera.
std::optional<float> screenX(eng::Application& app, const eng::GameObject& cam, eng::Vec3 world) {
    const eng::Vec3 local = cam.transform().inverseTransformPoint(world);
    // Behind the camera the division below would flip the sign and place the point on the wrong
    // side, and at zero depth it would divide by zero.
    if (local.z <= 0) return std::nullopt;
    // The angle is in degrees and spans the height of the view, so half its tangent's height is
    // widened by the screen's aspect ratio to get the half width at depth 1. With 60 degrees and
    // 16:9 that is 0.577 × 1.778 = 1.026, so a point 10 deep with a local x of -5.13 lands at 0.5.
    const float fov = cam.getComponent<eng::Camera>()->fieldOfView;
    const float halfWidth = std::tan(fov * 0.5f / eng::kRadToDeg) * (eng::kReferenceWidth / eng::kReferenceHeight);
    (void)app;
    // The camera's right is its -x.
    return -local.x / (local.z * halfWidth);
}

TEST_F(MenuScene, ShowsThreeDistinctTrucksWithWheelsOnTheirStands) {
    open();
    // Names go into a set, so two stands with the same truck would leave fewer than three.
    std::set<std::string> meshes;
    for (int i = 1; i <= 3; ++i) {
        const std::string stand = "Showcase/Stand" + std::to_string(i);
        auto* r = game->at(stand + "/Truck").getComponent<eng::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->mesh, nullptr);
        meshes.insert(r->mesh->name);
        // Only direct children of the truck with the wheel's mesh are counted; its other parts are
        // passed over.
        int wheels = 0;
        for (eng::GameObject* c : game->at(stand + "/Truck").children())
            if (auto* w = c->getComponent<eng::MeshRenderer>(); w != nullptr && w->mesh && w->mesh->name == "truck.wheel")
                ++wheels;
        EXPECT_EQ(wheels, 4) << stand;
    }
    EXPECT_EQ(meshes, (std::set<std::string>{"truck.red", "truck.yellow", "truck.blue"}));
    EXPECT_NE(game->at("Showcase/Floor").getComponent<eng::MeshRenderer>(), nullptr);
}

TEST_F(MenuScene, TheCameraTravelsToEachTruckAndFramesItRightOfTheMenuColumn) {
    open();
    // The game isn't restarted between trucks, so the presses build on one another: none for the
    // first, right1 to reach the second, then right2 from there to the third.
    const std::vector<std::vector<std::string>> roads{{}, {"Menu/TruckPanel/right1"}, {"Menu/TruckPanel/right2"}};
    game->press("Menu/MainPanel/Play");
    for (int truck = 1; truck <= 3; ++truck) {
        SCOPED_TRACE(truck);
        pressAll(roads[static_cast<std::size_t>(truck - 1)]);
        // After 400 frames 0.96^400, about 0.00000008, of the way is left. Even 100 m would have
        // shrunk far below the centimetre allowed.
        game->frames(400);  // 4 % of the way a frame: long enough to settle
        eng::GameObject& cam = game->at("MenuCamera");
        const eng::Vec3 p = game->at("Showcase/Stand" + std::to_string(truck) + "/p" + std::to_string(truck))
                                .transform()
                                .position();
        EXPECT_LT((cam.transform().position() - p).length(), 0.01f);
        for (int other = 1; other <= 3; ++other) {
            const eng::Vec3 at = game->at("Showcase/Stand" + std::to_string(other) + "/Truck").transform().position();
            const auto x = screenX(game->app, cam, at);
            if (other == truck) {
                // Asserted, because reading the value of an empty optional below would be
                // undefined.
                ASSERT_TRUE(x.has_value());
                // Well right of the menu's left column, which ends at 470 of 1280 pixels.
                EXPECT_GT(*x, (470.0f - 640.0f) / 640.0f + 0.5f);
                EXPECT_LT(*x, 0.8f);
            } else {
                // The measured point is the truck's centre, and its body reaches to either side.
                // So it must lie behind the camera or at least 0.2 of a half width, 128 of 1280
                // pixels, past the edge.
                EXPECT_TRUE(!x || std::abs(*x) > 1.2f) << "truck " << other << " shows beside truck " << truck;
            }
        }
    }
}

}  // namespace
