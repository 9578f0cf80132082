/*
 * Builds the splash, menu and gameplay scenes in code, so that tests can drive the real front-end
 * components without scene files. Game registers one builder for each build index; a builder runs
 * whenever its scene is loaded, creates the objects, sets the components' fields and refills the
 * struct's pointers. A test then sets state, runs time with frames(), and reads the outcome
 * through those pointers or through the log helpers. Components start up in the first frame after
 * a load, so what a start-up reads must be set before that frame.
 */
#pragma once
// Small stand-ins for the three scenes of the front end, built the way the real scenes will be wired:
// the splash timer and its loading bar; the menu object with its seven panels, sound toggles, showcase,
// level buttons and loading panel; the gameplay scene's level objects and its level-complete panel.
// Each build refreshes the pointers below, which are valid while their scene is the active one.
#include <array>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"
#include "game/frontend/ads_script.hpp"
#include "game/frontend/level_lock.hpp"
#include "game/frontend/level_lock_images.hpp"
#include "game/frontend/level_seletion.hpp"
#include "game/frontend/loading1.hpp"
#include "game/frontend/loading2.hpp"
#include "game/frontend/main_menu.hpp"

namespace rig {

// Four frames make a second, so tests count waits in whole frames: 12 frames are 3 seconds of game
// time, 28 are 7.
constexpr double kFrame = 0.25;  // exact in binary, so game-time sums are exact
constexpr const char* kStoreUrl = "https://store.example/details?id=haulroad";

// A store of persisted settings that outlives one Application, as the device's does.
class SharedPrefs : public eng::Prefs {
public:
    // Only references are kept, so the store and the counter must outlive the application that
    // holds this object.
    SharedPrefs(eng::MemoryPrefs& store, int& writes) : store_(store), writes_(writes) {}
    int getInt(const std::string& key, int defaultValue) override { return store_.getInt(key, defaultValue); }
    void setInt(const std::string& key, int value) override {
        // Counts the call even if the value equals the stored one, so a test can tell "not
        // written" from "written again unchanged".
        ++writes_;
        store_.setInt(key, value);
    }
    bool hasKey(const std::string& key) override { return store_.hasKey(key); }

private:
    eng::MemoryPrefs& store_;
    int& writes_;
};

struct LoadingScreen {
    eng::GameObject* object = nullptr;
    eng::Image* bar = nullptr;
    eng::Image* spinner = nullptr;
    eng::Text* text = nullptr;
};

// Bar, spinner and text under parent, wired into the loading component.
inline LoadingScreen wireLoading(eng::Scene& s, eng::GameObject& parent, LoadingBar& c) {
    // The same three objects are handed out twice: the component writes through its own fields,
    // the tests read through the returned struct.
    LoadingScreen l;
    l.object = &parent;
    l.bar = &s.create("Bar", &parent).addComponent<eng::Image>();
    l.bar->fillMethod = eng::FillMethod::Horizontal;
    l.spinner = &s.create("Spinner", &parent).addComponent<eng::Image>();
    l.text = &s.create("Percent", &parent).addComponent<eng::Text>();
    // These must be set before the first frame, because the component's start-up already empties
    // the bar.
    c.loadImg = l.bar;
    c.img = l.spinner;
    c.myText = l.text;
    return l;
}

struct Splash {
    AdsScript* timer = nullptr;
    Loading1* loading = nullptr;
    LoadingScreen screen;

    void build(eng::Scene& s) {
        timer = &s.create("Splash").addComponent<AdsScript>();
        auto& l = s.create("Loading");
        loading = &l.addComponent<Loading1>();
        screen = wireLoading(s, l, *loading);
    }
};

struct Menu {
    eng::GameObject* root = nullptr;
    MainMenu* menu = nullptr;
    eng::AudioSource* clickSource = nullptr;
    // Indexed by MainMenu::Panel, in the same order as the children of root.
    std::array<eng::GameObject*, 7> panels{};
    eng::GameObject *soundOn = nullptr, *soundOff = nullptr;
    eng::GameObject *right1 = nullptr, *right2 = nullptr, *left1 = nullptr, *left2 = nullptr;
    eng::GameObject *next1 = nullptr, *next2 = nullptr, *next3 = nullptr;
    eng::GameObject *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *cam = nullptr;
    std::vector<eng::Button*> levelButtons;  // levels 1 to 10
    LevelLockImages* lockImages = nullptr;
    Loading2* loading = nullptr;
    LoadingScreen screen;

    // There is no range or null check: call it only after build, with one of the seven panel
    // values.
    eng::GameObject& panel(MainMenu::Panel p) const { return *panels[static_cast<std::size_t>(p)]; }
    // Asks for the state in the hierarchy, so a panel under a hidden parent counts as not shown.
    bool shown(MainMenu::Panel p) const { return panel(p).activeInHierarchy(); }
    // Where level n's button is on the screen.
    static eng::Vec2 buttonPoint(int n) { return {100.0f * static_cast<float>(n) + 20.0f, 320.0f}; }

    void build(eng::Scene& s) {
        root = &s.create("Menu");
        root->addComponent<eng::Canvas>();
        // No field of the menu is set to this source; it has to sit on the menu's own object.
        clickSource = &root->addComponent<eng::AudioSource>();
        clickSource->clip = std::make_shared<eng::AudioClip>("click", 0.1f);
        menu = &root->addComponent<MainMenu>();
        menu->storeUrl = kStoreUrl;
        // The order matters: the menu addresses its panels by child index, FreeModePanel being
        // child 6. A new child created under root before these would shift every index.
        const char* names[7] = {"LoadingPanel", "MainPanel",     "LevelPanel",   "TruckPanel",
                                "QuitPanel",    "SettingsPanel", "FreeModePanel"};
        for (std::size_t i = 0; i < 7; ++i) {
            panels[i] = &s.create(names[i], root);
            // With each panel stretched over its parent, a button's place in the level panel is
            // also its place on the screen, which buttonPoint relies on.
            panels[i]->addComponent<eng::UiRect>().stretch();
        }
        // The scene's starting state.
        for (auto p : {MainMenu::LoadingPanel, MainMenu::LevelPanel, MainMenu::TruckPanel,
                       MainMenu::QuitPanel, MainMenu::SettingsPanel})
            panel(p).setActive(false);

        // Added to a hidden panel, so its start-up waits until a command first shows the panel.
        loading = &panel(MainMenu::LoadingPanel).addComponent<Loading2>();
        screen = wireLoading(s, panel(MainMenu::LoadingPanel), *loading);

        soundOn = &s.create("SoundOn", &panel(MainMenu::MainPanel));
        soundOff = &s.create("SoundOff", &panel(MainMenu::MainPanel));
        soundOff->setActive(false);

        auto& truck = panel(MainMenu::TruckPanel);
        right1 = &s.create("right1", &truck);
        right2 = &s.create("right2", &truck);
        left1 = &s.create("left1", &truck);
        left2 = &s.create("left2", &truck);
        next1 = &s.create("next1", &truck);
        next2 = &s.create("next2", &truck);
        next3 = &s.create("next3", &truck);
        // Leaves right1 and next1 shown, the same state the word "left1" produces for truck one.
        for (auto* o : {right2, left1, left2, next2, next3}) o->setActive(false);

        p1 = &s.create("p1");
        p2 = &s.create("p2");
        p3 = &s.create("p3");
        // The three marks are camera goals. The third also differs in height, so easing toward it
        // moves more than x.
        p1->transform().setPosition({0, 2, -10});
        p2->transform().setPosition({20, 2, -10});
        p3->transform().setPosition({40, 6, -10});
        cam = &s.create("MenuCamera");
        cam->addComponent<eng::Camera>();
        cam->transform().setPosition(p1->transform().position());

        menu->SoundOn = soundOn;
        menu->SoundOff = soundOff;
        menu->right1 = right1;
        menu->right2 = right2;
        menu->left1 = left1;
        menu->left2 = left2;
        menu->next1 = next1;
        menu->next2 = next2;
        menu->next3 = next3;
        menu->p1 = p1;
        menu->p2 = p2;
        menu->p3 = p3;
        menu->cam = cam;

        auto& levelPanel = panel(MainMenu::LevelPanel);
        // The panel is hidden by now, so this component is first enabled when the panel is shown,
        // after the loop below has filled its list.
        lockImages = &levelPanel.addComponent<LevelLockImages>();
        // The builder runs again when the menu is loaded again; without this the list would keep
        // pointers into the scene before.
        levelButtons.clear();
        for (int n = 1; n <= 10; ++n) {
            auto& b = s.create("level" + std::to_string(n), &levelPanel);
            // Level 1 lands at (120, 320) and level 10 at (1020, 320), 100 apart and 80 wide, so
            // neighbours never overlap.
            const eng::Vec2 at = buttonPoint(n);
            b.addComponent<eng::UiRect>().place({0, 0}, at, 80, 80);
            b.addComponent<eng::Image>();
            auto& button = b.addComponent<eng::Button>();
            const std::string word = "level" + std::to_string(n);
            // The press captures this copy and not the member, which a later build overwrites.
            MainMenu* m = menu;
            button.bind("MainMenu.MenuSelection " + word, [m, word] { m->MenuSelection(word); });
            button.interactable = n == 1;  // every level but the first starts locked
            levelButtons.push_back(&button);
            // Level 1 is left out, so index i stands for level i + 2.
            if (n >= 2) lockImages->levels.push_back(&b);
        }
    }
};

struct Gameplay {
    LevelSeletion* selection = nullptr;
    eng::GameObject* environ = nullptr;
    std::vector<eng::GameObject*> levels;  // levels 1 to 10
    eng::GameObject* completePanel = nullptr;

    void build(eng::Scene& s) {
        auto& holder = s.create("LevelSelection");
        selection = &holder.addComponent<LevelSeletion>();
        environ = &s.create("Environment");
        // Hidden at first, so a test sees that the selection is what shows it.
        environ->setActive(false);
        selection->environ = environ;
        levels.clear();
        for (int n = 1; n <= 10; ++n) {
            // All ten level objects start shown; the selection has to hide the others.
            levels.push_back(&s.create("Level" + std::to_string(n)));
            selection->levels.push_back(levels.back());
        }
        completePanel = &s.create("LevelCompletePanel");
        completePanel->addComponent<LevelLock>();
        // Hidden before the build returns, since showing this panel is what records a completed
        // level.
        completePanel->setActive(false);
    }
    // The objects of levels shown, by level number.
    std::vector<int> shownLevels() const {
        // Index i is level i + 1: if only levels[3] is active the result is {4}. With none active
        // it is empty.
        std::vector<int> out;
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i]->activeSelf()) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
};

// The three scenes, registered under their build indices.
struct Game {
    Splash splash;
    Menu menu;
    Gameplay gameplay;

    // The builders capture this, so the Game must stay at the same address for as long as the
    // application may load a scene.
    void registerScenes(eng::Application& app) {
        app.registerScene(scenes::SplashScene, "SplashScene", [this](eng::Scene& s) { splash.build(s); });
        app.registerScene(scenes::MenuScene, "MenuScene", [this](eng::Scene& s) { menu.build(s); });
        app.registerScene(scenes::GameplayScene, "GameplayScene",
                          [this](eng::Scene& s) { gameplay.build(s); });
    }
};

inline void frames(eng::Application& app, int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) app.frame(dt);
}

// The log lines written since seq, as the log prints them.
inline std::vector<std::string> logSince(eng::Application& app, std::uint64_t seq) {
    // Take seq from nextSeq() before the action under test, or earlier lines will match too.
    std::vector<std::string> out;
    for (const auto& l : app.log().since(seq)) out.push_back(eng::Log::render(l));
    return out;
}

// Looks within one rendered entry at a time, so searching for a line break finds an entry that
// contains one.
inline bool logHas(eng::Application& app, std::uint64_t seq, const std::string& part) {
    for (const auto& l : logSince(app, seq))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace rig
