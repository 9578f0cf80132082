// The interface's layout rules over every screen of the game, in each state a player can reach: targets a
// finger can hit (at least 96 px, apart from one another), on the screen, clear of the ad banner, and
// text large enough to read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/gameplay_ui.hpp"
#include "content/ui/scene_rig.hpp"
#include "content/ui/style.hpp"
#include "engine/platform/prefs.hpp"
#include "game/state/cross_scene.hpp"

namespace {

using uitest::Game;

std::string pathOf(const eng::Button* b) { return b->gameObject().path(); }

// Rules that hold for every button and text of the scene, shown or not.
void checkEveryWidget(Game& game) {
    // Includes buttons on hidden panels, so one call covers them without opening each panel.
    for (eng::Button* b : uitest::allButtons(game.app)) {
        const eng::Rect r = uitest::rectOf(*b);
        EXPECT_GE(r.w, content::ui::kMinTarget) << pathOf(b);
        EXPECT_GE(r.h, content::ui::kMinTarget) << pathOf(b);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 1280 && r.y + r.h <= 720) << pathOf(b) << " leaves the screen";
        // The banner's usual place must stay free even when no ad is showing; the loop below adds
        // the banners that are really up.
        EXPECT_FALSE(uitest::overlap(r, uitest::kBanner)) << pathOf(b) << " lies under the ad banner";
        for (const eng::Rect& banner : uitest::banners())
            EXPECT_FALSE(uitest::overlap(r, banner)) << pathOf(b) << " lies under the ad banner";
    }
    for (eng::GameObject* root : game.app.activeScene().roots())
        uitest::forEach(*root, [](eng::GameObject& o) {
            if (auto* t = o.getComponent<eng::Text>()) {
                EXPECT_GE(t->fontSize, content::ui::kBodyText) << o.path();
            }
        });
}

// Rules for what can be pressed in the state the screen is in now.
void checkPressable(Game& game, const std::string& state) {
    SCOPED_TRACE(state);
    const auto buttons = uitest::pressable(game.app);
    // Without this, a state with nothing to press would pass, as there would be no pairs to
    // compare.
    EXPECT_FALSE(buttons.empty());
    // Each pair is tested once. Buttons closer than the gap on both axes count as overlapping,
    // while exactly the gap apart is fine: with a made-up gap of 16, a button ending at 100
    // clashes with one starting at 115 but not 116. Covered buttons are left out, so a panel may
    // lie over others.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(uitest::overlap(uitest::rectOf(*buttons[i]), uitest::rectOf(*buttons[j]),
                                         content::ui::kTargetGap))
                << pathOf(buttons[i]) << " and " << pathOf(buttons[j]) << " are closer than a finger can tell";
}

TEST(Layout, TheSplashScene) {
    Game game;
    game.app.start(scenes::SplashScene);
    game.frames(1);
    checkEveryWidget(game);
    // With no buttons here, the check above comes down to the text size rule.
    EXPECT_TRUE(uitest::allButtons(game.app).empty());
}

TEST(Layout, EveryStateOfTheMenu) {
    // How to reach a state from the freshly loaded menu: the buttons to press, in order, then an
    // optional step for what presses do not cover, such as the back key.
    struct State {
        const char* name;
        std::vector<std::string> presses;
        std::function<void(Game&)> extra = {};
    };
    const std::vector<State> states{
        {"main", {}},
        {"settings", {"Menu/MainPanel/Settings"}},
        {"quit prompt", {}, [](Game& g) {
             // Held for one frame so that the menu sees it, then released before the checks.
             eng::input().setBackKey(true);
             g.frames(1);
             eng::input().setBackKey(false);
         }},
        {"truck 1", {"Menu/MainPanel/Play"}},
        {"truck 2", {"Menu/MainPanel/Play", "Menu/TruckPanel/right1"}},
        {"truck 3", {"Menu/MainPanel/Play", "Menu/TruckPanel/right1", "Menu/TruckPanel/right2"}},
        {"truck over main", {"Menu/MainPanel/Settings", "Menu/SettingsPanel/Checkpoint"}},
        {"levels", {"Menu/MainPanel/Play", "Menu/TruckPanel/next1"}},
        {"free mode panel", {}, [](Game& g) { g.at("Menu/FreeModePanel").setActive(true); }},
    };
    for (const State& s : states) {
        // A new game for each state, so no panel left open by one row affects the next.
        Game game;
        eng::prefs().setInt(progress::kLevelsKey, 10);  // every level button open
        game.app.start(scenes::SplashScene);
        game.seconds(7.1);
        ASSERT_EQ(game.app.activeSceneIndex(), scenes::MenuScene);
        // Makes sure the check against live banners has one to test.
        ASSERT_EQ(uitest::banners().size(), 1u);
        for (const auto& p : s.presses) game.press(p);
        if (s.extra) s.extra(game);
        checkEveryWidget(game);
        checkPressable(game, s.name);
    }
}

TEST(Layout, EveryStateOfTheGameplayInterface) {
    // Filled by the builder when the gameplay scene loads, so it is read only after the start. It
    // is declared before the game, which holds a callback referring to it, and so outlives it.
    content::GameplayUi g;
    Game game([&g](eng::Scene& s) { g = content::buildGameplayUi(s, nullptr); });
    game.app.start(scenes::GameplayScene);
    game.frames(1);
    checkEveryWidget(game);
    checkPressable(game, "start, touch steering");
    // Left on from here, so the wheel and the panels are checked with the lane buttons active too.
    g.laneButtons->setActive(true);
    checkPressable(game, "with lane buttons");
    g.steerLeft->gameObject().setActive(false);
    g.steerRight->gameObject().setActive(false);
    g.steeringWheel->gameObject().setActive(true);
    checkPressable(game, "wheel steering");
    g.textPanel->setActive(false);
    for (eng::GameObject* panel : {g.pausePanel, g.levelFailPanel, g.levelCompletePanel}) {
        panel->setActive(true);
        checkPressable(game, panel->name());
        // Closed again before the next one opens, so each panel is checked without the other two.
        panel->setActive(false);
    }
}

}  // namespace
