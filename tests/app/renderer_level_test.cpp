// The renderer drawing the game's own level 1 through the window's bridge, into a hidden window: every part
// of the picture is where the scene puts it. Each of the terrain, the road, the truck (with its cargo) and the
// interface is switched off in turn, and the picture must change where that part lies on the screen (its
// place worked out from the camera the frame was drawn with) and nowhere it does not; the truck is drawn in
// its red, the road in grey. Then the truck drives: the world moves under the chase camera and the
// countdown ticks and the finish bar fills while the rest of the interface stays as it was. (The backend's own tests cannot build
// the game's scenes: the layers keep the game out of them.) Without any way to open a window it skips.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/window_look.hpp"
#include "backends/sdl_gl/bridge/render_bridge.hpp"
#include "content/assets.hpp"
#include "content/levels.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/backends/gl_support.hpp"

// (In sanitizer builds the windowed run keeps the drivers SDL and EGL load, for the leak checker: app/window_run.)

namespace {

using eng::Vec3;

constexpr int kW = 640, kH = 360;  // the reference layout at half scale

class DrawnLevel : public ::testing::Test {
protected:
    void SetUp() override {
        // The art with its pixels, as a window run makes it. It is made once a process, on first use: ctest
        // runs each test in a process of its own, but a run of the whole binary may have made it bare.
        content::generateAssetData(true);
        if (!content::assets().mesh("truck.red")->data)
            GTEST_SKIP() << "this process made the art without its pixels before this test: run it alone";
        std::string why;
        window_ = gltest::openHidden(kW, kH, false, why);
        if (!window_) GTEST_SKIP() << "no window can be opened here: " << why;
        sdlgl::RendererOptions ro;
        std::string fontError;
        renderer_ = sdlgl::Renderer::create(window_->isGles(), ro, sdlgl::FontAtlas::bake(ro.fonts, fontError), why);
        ASSERT_NE(renderer_, nullptr) << why;

        content::loadLevels();
        hr::GameSetup g;
        g.headless = true;
        g.store = &store_;
        hr::setupGame(app_, g);
        hr::makeAdManager(app_);
        hr::chooseLevel(app_, 1, 1);
        app_.start(2);
        run(90);  // the truck on its start, the cargo on its bed
        // The mission text closed, as a player does first.
        press("Canvas/TextPanel/CloseText");
        ASSERT_FALSE(find("Canvas/TextPanel").activeInHierarchy());
        bridge_ = std::make_unique<sdlgl::RenderBridge>(*window_, *renderer_, hr::gameLook());
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) app_.frame(1.0 / 60);
    }
    eng::GameObject& find(const char* path) {
        eng::GameObject* o = app_.activeScene().find(path);
        if (o == nullptr) throw std::runtime_error(std::string("no ") + path);
        return *o;
    }
    void press(const char* path) {
        eng::ui().click(find(path).getComponent<eng::UiRect>()->screenRect().center());
        run(1);
    }
    eng::ImageData draw() {
        bridge_->requestCapture();
        bridge_->draw(app_);
        std::optional<eng::ImageData> img = bridge_->takeCapture();
        window_->swap();
        if (!img) throw std::runtime_error("nothing was drawn");
        return *img;
    }
    // The picture with these components switched off for the one frame.
    eng::ImageData drawWithout(const std::vector<eng::Component*>& off) {
        for (eng::Component* c : off) c->setEnabled(false);
        eng::ImageData img = draw();
        for (eng::Component* c : off) c->setEnabled(true);
        return img;
    }
    // Every component of type T at or under an object (all of the scene when null) that `take` accepts.
    template <class T>
    std::vector<eng::Component*> components(eng::GameObject* root, const std::function<bool(const T&)>& take = {}) {
        std::vector<eng::Component*> out;
        std::function<void(eng::GameObject&)> walk = [&](eng::GameObject& o) {
            for (auto* c : o.getComponents<T>())
                if (c->enabled() && (!take || take(*c))) out.push_back(c);
            for (eng::GameObject* ch : o.children()) walk(*ch);
        };
        if (root != nullptr) walk(*root);
        else
            for (eng::GameObject* r : app_.activeScene().roots()) walk(*r);
        return out;
    }
    // Where a world point lands in the last picture, from the camera it was drawn with; false behind it.
    bool toScreen(Vec3 p, int& x, int& y) const {
        const sdlgl::CameraView& cam = bridge_->lastList().camera;
        const Vec3 v = cam.view.transformPoint(p);
        if (v.z > -0.5f) return false;  // the camera looks along its -z
        const Vec3 s = (cam.projection * cam.view).transformPoint(p);
        x = static_cast<int>((s.x * 0.5f + 0.5f) * kW);
        y = static_cast<int>((0.5f - s.y * 0.5f) * kH);
        return x >= 0 && x < kW && y >= 0 && y < kH;
    }
    static bool differs(const eng::ImageData& a, const eng::ImageData& b, int x, int y) {
        return gltest::differingPixels(a, b, x, y, 1, 1) > 0;
    }
    // The share of these screen points at which two pictures differ.
    static double shareDiffering(const eng::ImageData& a, const eng::ImageData& b,
                                 const std::vector<std::pair<int, int>>& at) {
        if (at.empty()) return 0;
        int n = 0;
        for (auto [x, y] : at) n += differs(a, b, x, y) ? 1 : 0;
        return static_cast<double>(n) / static_cast<double>(at.size());
    }
    // Points of the level's route ahead of the truck, `across` metres to the side of its centre line (+ left).
    std::vector<std::pair<int, int>> routePoints(float across, float from, float to) {
        const roads::Route& route = content::level(1).route;
        const float at = route.closestDistance(find("Truck").transform().position());
        std::vector<std::pair<int, int>> out;
        for (float d = from; d <= to; d += 1.0f) {
            int x = 0, y = 0;
            if (toScreen(route.place(at + d, across) + Vec3{0, 0.05f, 0}, x, y)) out.emplace_back(x, y);
        }
        return out;
    }
    // The truck's body and load: the screen rectangle of a box round it.
    eng::Rect truckOnScreen() {
        const eng::Transform& t = find("Truck").transform();
        int x0 = kW, y0 = kH, x1 = 0, y1 = 0;
        for (float x : {-1.3f, 1.3f})
            for (float y : {0.0f, 3.6f})
                for (float z : {-3.6f, 3.6f}) {
                    int sx = 0, sy = 0;
                    toScreen(t.transformPoint({x, y, z}), sx, sy);
                    x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
                }
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
    }
    // A reference rectangle of the interface in this window's pixels.
    static eng::Rect onWindow(eng::Rect r) { return {r.x / 2, r.y / 2, r.w / 2, r.h / 2}; }
    static int differing(const eng::ImageData& a, const eng::ImageData& b, eng::Rect r) {
        const int x = std::clamp(static_cast<int>(r.x), 0, kW), y = std::clamp(static_cast<int>(r.y), 0, kH);
        const int w = std::clamp(static_cast<int>(r.x + r.w), 0, kW) - x, h = std::clamp(static_cast<int>(r.y + r.h), 0, kH) - y;
        return w > 0 && h > 0 ? gltest::differingPixels(a, b, x, y, w, h) : 0;
    }

    eng::MemoryPrefs store_;
    eng::Application app_;
    std::unique_ptr<sdlgl::Window> window_;
    std::unique_ptr<sdlgl::Renderer> renderer_;
    std::unique_ptr<sdlgl::RenderBridge> bridge_;
};

TEST_F(DrawnLevel, EachPartOfTheLevelIsDrawnWhereTheSceneHasIt) {
    const eng::ImageData all = draw();
    const sdlgl::FrameStats stats = renderer_->lastFrame();
    EXPECT_GT(stats.drawCalls, 30) << "terrain, road, lines, trees, pickups, truck, cargo, sky and the HUD";
    EXPECT_GT(stats.triangles, 5000u);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            const eng::Rgba8 c = all.at(x, y);
            colours.insert((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
        }
    EXPECT_GT(colours.size(), 500u) << "a picture, not a blank window";

    // What the truck and the interface cover in the picture: where it changes without them.
    const eng::Rect box = truckOnScreen();
    ASSERT_GT(box.w, 40);
    ASSERT_GT(box.h, 30);
    const eng::ImageData noTruck = drawWithout(components<eng::MeshRenderer>(&find("Truck")));
    std::vector<eng::Component*> interface = components<eng::Image>(&find("Canvas"));
    const std::vector<eng::Component*> texts = components<eng::Text>(&find("Canvas"));
    interface.insert(interface.end(), texts.begin(), texts.end());
    const eng::ImageData noInterface = drawWithout(interface);
    auto inSight = [&](const std::vector<std::pair<int, int>>& pts) {
        std::vector<std::pair<int, int>> out;
        for (auto [x, y] : pts)
            if (!differs(all, noTruck, x, y) && !differs(all, noInterface, x, y)) out.emplace_back(x, y);
        return out;
    };
    // On the road, 2 m either side of its centre line (clear of the line's dashes), and beside it, 9 to 14 m
    // out: from just ahead of the camera to 60 m ahead of the truck, where nothing covers them.
    std::vector<std::pair<int, int>> road, beside;
    for (float side : {-1.0f, 1.0f}) {
        const auto on = inSight(routePoints(side * 2, -8, 60));
        road.insert(road.end(), on.begin(), on.end());
        for (float out = 9; out <= 14; out += 2.5f) {
            const auto p = inSight(routePoints(side * out, -8, 60));
            beside.insert(beside.end(), p.begin(), p.end());
        }
    }
    ASSERT_GT(road.size(), 40u) << "the road ahead is in the picture";
    ASSERT_GT(beside.size(), 100u);

    {
        SCOPED_TRACE("the terrain");
        const eng::ImageData img = drawWithout(components<eng::Terrain>(nullptr));
        EXPECT_GT(shareDiffering(all, img, beside), 0.9);
        EXPECT_LT(shareDiffering(all, img, road), 0.1) << "the road lies over it";
    }
    {
        SCOPED_TRACE("the road");
        const eng::ImageData img = drawWithout(components<eng::MeshRenderer>(nullptr, [](const eng::MeshRenderer& r) {
            return r.mesh && (r.mesh->name == "road" || r.mesh->name == "road sides" || r.mesh->name == "lane lines");
        }));
        EXPECT_GT(shareDiffering(all, img, road), 0.9);
        EXPECT_LT(shareDiffering(all, img, beside), 0.05) << "the terrain beside it is untouched";
        // Asphalt: grey, neither the terrain's colours nor the sky's.
        double r = 0, g = 0, b = 0;
        for (auto [x, y] : road) r += all.at(x, y).r, g += all.at(x, y).g, b += all.at(x, y).b;
        const double n = static_cast<double>(road.size());
        EXPECT_LT(std::max({r, g, b}) / n - std::min({r, g, b}) / n, 30) << r / n << "," << g / n << "," << b / n;
    }
    {
        SCOPED_TRACE("the truck");
        const int inside = differing(all, noTruck, box);
        EXPECT_GT(inside, static_cast<int>(box.w * box.h * 0.3f)) << "it fills much of the box round it";
        EXPECT_EQ(gltest::differingPixels(all, noTruck, 0, 0, kW, kH) - inside, 0) << "and is drawn nowhere else";
        // Truck 1 is the red one: its cab, the box's top quarter, seen from behind over the load.
        double r = 0, g = 0;
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h * 0.25f); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x)
                if (x >= 0 && y >= 0 && x < kW && y < kH && differs(all, noTruck, x, y))
                    r += all.at(x, y).r, g += all.at(x, y).g, ++n;
        ASSERT_GT(n, 0);
        EXPECT_GT(r / n, g / n + 30) << "red";
    }
    {
        SCOPED_TRACE("the interface");
        const eng::Rect pause = onWindow(find("Canvas/Hud/Pause").getComponent<eng::UiRect>()->screenRect());
        const eng::Rect gas = onWindow(find("Canvas/Hud/GasPedal").getComponent<eng::UiRect>()->screenRect());
        const eng::Rect clock = onWindow(find("Canvas/Hud/Countdown").getComponent<eng::UiRect>()->screenRect());
        for (const eng::Rect& r : {pause, gas, clock})
            EXPECT_GT(differing(all, noInterface, r), static_cast<int>(r.w * r.h * 0.3f));
        EXPECT_LT(shareDiffering(all, noInterface, road), 0.05) << "the world beneath is the same";
        EXPECT_EQ(differing(all, noInterface, box), 0) << "nothing of it over the truck";
    }

    // The picture as a screenshot reads back pixel for pixel.
    const std::string png = ::testing::TempDir() + "/hr_level.png";
    std::string error;
    ASSERT_TRUE(sdlgl::writePng(png, all, error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = px + (y * kW + x) * 4;
            const eng::Rgba8 c = all.at(x, y);
            wrong += p[0] != c.r || p[1] != c.g || p[2] != c.b;
        }
    EXPECT_EQ(wrong, 0);
    stbi_image_free(px);
    std::filesystem::remove(png);
}

TEST_F(DrawnLevel, TheWorldMovesUnderTheChaseCameraAsTheTruckDrivesTheCountdownTicksAndTheBarFills) {
    const Vec3 start = find("Truck").transform().position();
    const eng::ImageData a = draw();
    eng::input().setDrive(eng::DriveSeat::Script, {.throttle = 1});
    run(180);
    eng::input().setDrive(eng::DriveSeat::Script, {});
    // The finish bar half full, as it fills in the finish zone: from its left.
    eng::GameObject& finish = find("Canvas/Hud/Finish/Fill");
    finish.getComponent<eng::Image>()->setFillAmount(0.5f);
    const eng::ImageData b = draw();
    EXPECT_GT((find("Truck").transform().position() - start).length(), 10) << "it drove";
    int x = 0, y = 0;
    EXPECT_TRUE(toScreen(find("Truck").transform().position(), x, y)) << "still in the picture, behind it";
    EXPECT_GT(gltest::differingPixels(a, b, 0, kH / 2, kW, kH / 2 - 80), 10000) << "the world moved";
    const eng::Rect clock = onWindow(find("Canvas/Hud/Countdown/LevelTime").getComponent<eng::UiRect>()->screenRect());
    EXPECT_GT(differing(a, b, clock), 20) << "the countdown ticked";
    const eng::Rect pause = onWindow(find("Canvas/Hud/Pause").getComponent<eng::UiRect>()->screenRect());
    EXPECT_EQ(differing(a, b, pause), 0) << "the pause button is as it was";
    const eng::Rect bar = onWindow(finish.getComponent<eng::UiRect>()->screenRect());
    const eng::Rect left{bar.x + 2, bar.y, bar.w * 0.5f - 6, bar.h}, rest{bar.x + bar.w * 0.5f + 4, bar.y, bar.w * 0.5f - 6, bar.h};
    EXPECT_GT(differing(a, b, left), static_cast<int>(left.w * left.h * 0.5f)) << "the bar filled from its left";
    EXPECT_EQ(differing(a, b, rest), 0) << "up to its middle";
}

}  // namespace
