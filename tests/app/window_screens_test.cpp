// The game's screens as a window shows them, without a window: the real menu and level laid out on the
// window's own shape (4:3 to 21:9), their captions measured with the real fonts, the banner at the bottom
// edge, and the keys that step the truck showcase.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/window_look.hpp"
#include "backends/sdl_gl/bridge/frame_builder.hpp"
#include "content/levels.hpp"
#include "content/ui/button_style.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/ads/ads_system.hpp"
#include "tests/backends/bridge/bridge_support.hpp"

namespace {

struct Shape {
    const char* name;
    int w, h;
};
// 4:3, 16:10, 16:9 at two sizes, 21:9.
const std::vector<Shape> kShapes{{"800x600", 800, 600},
                                 {"1440x900", 1440, 900},
                                 {"1280x720", 1280, 720},
                                 {"1920x1080", 1920, 1080},
                                 {"2520x1080", 2520, 1080}};

const sdlgl::FontAtlas& fonts() {
    static const std::unique_ptr<sdlgl::FontAtlas> atlas = [] {
        std::string error;
        return sdlgl::FontAtlas::bake({}, error);
    }();
    return *atlas;
}

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        content::loadLevels();
        hr::GameSetup g;
        g.headless = true;
        hr::setupGame(app, g);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app.frame(1.0 / 60);
    }
    void openMenu() {
        app.start(1);
        run(2);
    }
    void openLevel(int level) {
        hr::makeAdManager(app);
        hr::chooseLevel(app, level, 1);
        app.start(2);
        run(90);  // past the banner's load
    }
    void shape(const Shape& s) { eng::ui().setScreen(eng::UiSystem::screenOfWindow(s.w, s.h)); }
    eng::GameObject& at(const std::string& path) {
        eng::GameObject* o = app.activeScene().find(path);
        if (o == nullptr) throw std::runtime_error("no object at " + path);
        return *o;
    }
    eng::Rect rect(const std::string& path) { return at(path).getComponent<eng::UiRect>()->screenRect(); }
    // What the window would draw of the interface now.
    std::vector<sdlgl::UiCommand> draw(const Shape& s) {
        bridgetest::RecordingGpu gpu;
        sdlgl::ResourceCache cache(gpu);
        sdlgl::FrameBuilder fb(cache, &fonts(), hr::gameLook());
        std::vector<sdlgl::UiCommand> out;
        fb.buildUi(app, s.w, s.h, out);
        return out;
    }
    eng::Application app;
};

// Every caption the player can see, on each of the menu's panels and the level's, stays on one line at
// every window shape: a long word is drawn smaller, never broken in two ("CHALLENGIN" / "G").
TEST_F(Screens, EveryButtonCaptionStaysOnOneLineAtEveryShape) {
    auto captions = [&](eng::GameObject& root) {
        std::set<std::string> out;
        std::vector<eng::GameObject*> todo{&root};
        while (!todo.empty()) {
            eng::GameObject* o = todo.back();
            todo.pop_back();
            if (auto* st = o->getComponent<content::ui::ButtonStyle>())
                if (const eng::Text* t = st->captionText.get()) out.insert(t->text);
            for (eng::GameObject* c : o->children()) todo.push_back(c);
        }
        return out;
    };
    auto check = [&](const Shape& s, const std::string& where, const std::set<std::string>& words) {
        int seen = 0;
        for (const sdlgl::UiCommand& c : draw(s)) {
            const auto* t = std::get_if<sdlgl::UiText>(&c);
            if (t == nullptr || words.count(t->text) == 0) continue;
            ++seen;
            EXPECT_FALSE(t->wrap) << s.name << " " << where << ": '" << t->text << "' breaks";
            EXPECT_LE(fonts().measure(t->text, t->size, t->face).width, t->rect.w + 0.5f) << s.name << " " << t->text;
            EXPECT_GE(t->size, 20.0f) << "'" << t->text << "' is still large enough to read";
        }
        EXPECT_GT(seen, 0) << s.name << " " << where;
    };
    openMenu();
    eng::GameObject& menu = at("Menu");
    for (const Shape& s : kShapes) {
        shape(s);
        // Each panel by itself, as the menu shows them.
        for (long i = 0; i < static_cast<long>(menu.childCount()); ++i) {
            eng::GameObject& panel = menu.child(i);
            const std::set<std::string> words = captions(panel);
            if (words.empty()) continue;
            for (long j = 0; j < static_cast<long>(menu.childCount()); ++j) menu.child(j).setActive(j == i);
            check(s, panel.name(), words);
        }
    }
    openLevel(5);
    for (const Shape& s : kShapes) {
        shape(s);
        for (const char* panel : {"Canvas/PausePanel", "Canvas/LevelFailPanel", "Canvas/LevelCompletePanel"}) {
            at(panel).setActive(true);
            check(s, panel, captions(at(panel)));
            at(panel).setActive(false);
        }
        at("Canvas/Hud/LaneButtons").setActive(true);
        check(s, "HUD", captions(at("Canvas/Hud")));
    }
}

// The HUD keeps to the window's corners and edges whatever its shape, the prompts to its middle, and the
// banner sits on its bottom edge.
TEST_F(Screens, TheInterfaceKeepsToTheWindowsEdgesAndTheBannerToItsBottom) {
    openLevel(1);
    ads::AdsSystem& ads = *app.system<ads::AdsSystem>();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        shape(s);
        run(1);  // the ads take the screen at the frame's start
        const eng::Rect screen = eng::ui().screen();
        EXPECT_NEAR(screen.w / screen.h, static_cast<float>(s.w) / static_cast<float>(s.h), 1e-3f);
        EXPECT_TRUE(screen.w >= 1280 - 0.01f && screen.h >= 720 - 0.01f) << "the reference area fits inside";
        const eng::Rect pause = rect("Canvas/Hud/Pause"), gas = rect("Canvas/Hud/GasPedal"),
                        left = rect("Canvas/Hud/Steering/SteerLeft"), clock = rect("Canvas/Hud/Countdown");
        EXPECT_NEAR(screen.x + screen.w - (pause.x + pause.w), 14, 1) << "pause in the top right corner";
        EXPECT_NEAR(pause.y - screen.y, 12, 1);
        EXPECT_NEAR(screen.x + screen.w - (gas.x + gas.w), 18, 1) << "the gas pedal in the bottom right corner";
        EXPECT_NEAR(screen.y + screen.h - (gas.y + gas.h), 15, 1);
        EXPECT_NEAR(left.x - screen.x, 32, 1) << "steering in the bottom left corner";
        EXPECT_NEAR(clock.center().x, screen.x + screen.w / 2, 0.5f) << "the countdown at the top centre";
        EXPECT_NEAR(clock.y - screen.y, 10, 1);
        const eng::Rect card = rect("Canvas/PausePanel/Card");
        EXPECT_NEAR(card.center().x, screen.x + screen.w / 2, 0.5f) << "the pause card in the middle";
        EXPECT_NEAR(card.center().y, screen.y + screen.h / 2 - 30, 0.5f);
        const auto banners = ads.networks().mobile().banners();
        ASSERT_FALSE(banners.empty());
        const ads::Rect b = banners.front().rect;
        EXPECT_NEAR(b.y + b.h, screen.y + screen.h, 0.01f) << "the banner on the window's bottom edge";
        EXPECT_NEAR(b.x + b.w / 2, screen.x + screen.w / 2, 0.01f);
        // And it is drawn there, and takes the presses there.
        const sdlgl::AdOverlay shown = hr::adOverlayOf(app);
        ASSERT_EQ(shown.banners.size(), 1u);
        EXPECT_NEAR(shown.banners[0].rect.y + shown.banners[0].rect.h, screen.y + screen.h, 0.01f);
        EXPECT_TRUE(ads.networks().press(b.x + b.w / 2, b.y + b.h - 2));
    }
}

// Left and Right on the truck panel step the showcase as its on-screen arrows do; at either end of the
// row there is nothing that way, and off the truck panel nothing at all.
TEST_F(Screens, LeftAndRightOnTheTruckPanelAreTheShowcasesArrows) {
    openMenu();
    EXPECT_EQ(hr::showcaseStep(app, 1), nullptr) << "the main panel has no showcase arrows";
    eng::ui().click(rect("Menu/MainPanel/Play").center());
    run(1);
    struct Step {
        int dx;
        const char* arrow;  // the arrow pressed; nullptr: none that way
        int truck;          // the truck shown after it
    };
    const std::vector<Step> steps{{-1, nullptr, 1}, {1, "right1", 2}, {1, "right2", 3}, {1, nullptr, 3},
                                  {-1, "left2", 2}, {-1, "left1", 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.dx) + " to truck " + std::to_string(s.truck));
        eng::Button* b = hr::showcaseStep(app, s.dx);
        if (s.arrow == nullptr) {
            EXPECT_EQ(b, nullptr);
        } else {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->gameObject().name(), s.arrow);
            eng::ui().click(b->gameObject().getComponent<eng::UiRect>()->screenRect().center());
            run(1);
        }
        for (int t = 1; t <= 3; ++t)
            EXPECT_EQ(at("Menu/TruckPanel/next" + std::to_string(t)).activeSelf(), t == s.truck) << t;
    }
}

}  // namespace
