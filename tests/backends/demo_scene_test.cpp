// The showcase scene, filled with simple shapes: it opens, draws, times its frames, writes its
// screenshot, and its frames change where the scene moves (the truck, the filling bar).
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <set>

#include "backends/sdl_gl/demo_scene.hpp"
#include "tests/backends/gl_support.hpp"

namespace {

using eng::Rgba8;
using eng::Vec3;
using namespace sdlgl;

// Runs the showcase scene through the real renderer on boxes and flat images, so no asset files
// are needed. One test goes through the full demo run, from options to report and screenshot file;
// the other drives the scene and the renderer itself, draws at 0 s and 2 s and compares regions of
// the two pictures. Both skip when no window can be opened, so a skip proves nothing about the
// drawing.
DemoAssets simpleAssets() {
    DemoAssets a;
    a.terrain = gltest::ground(150, 16);
    a.splat = eng::ImageData(4, 4, {255, 0, 0, 0});
    a.terrainLayers = {gltest::checker(32, 2, {90, 160, 60, 255}, {70, 140, 50, 255}), eng::ImageData(4, 4, {220, 200, 150, 255}),
                       eng::ImageData(4, 4, {120, 120, 120, 255}), eng::ImageData(4, 4, {250, 250, 250, 255})};
    // Gives 31 points, 10 apart, from z = -140 to z = 160.
    for (int i = 0; i <= 30; ++i) a.roadPath.push_back({0, 0, -140.0f + 10.0f * static_cast<float>(i)});
    a.road = gltest::box({4, 0.05f, 150}, {80, 80, 90, 255});
    a.skyDome = gltest::box({1, 1, 1});
    a.trucks = {gltest::box({1.2f, 1.5f, 3.5f}, {230, 40, 40, 255}), gltest::box({1.2f, 1.5f, 3.5f}, {250, 200, 30, 255}),
                gltest::box({1.2f, 1.5f, 3.5f}, {40, 110, 240, 255})};
    a.wheel = gltest::box({0.2f, 0.5f, 0.5f}, {30, 30, 30, 255});
    a.wheelPositions = {Vec3{1.1f, 0.5f, 2.2f}, Vec3{-1.1f, 0.5f, 2.2f}, Vec3{1.1f, 0.5f, -2}, Vec3{-1.1f, 0.5f, -2}};
    a.trees = {gltest::box({1, 4, 1}, {40, 120, 40, 255})};
    a.coin = gltest::box({0.5f, 0.5f, 0.1f}, {255, 200, 40, 255});
    a.card = eng::ImageData(16, 16, {255, 255, 255, 255});
    a.cardBorder = 4;
    a.circle = eng::ImageData(8, 8, {255, 255, 255, 255});
    return a;
}

// Tries the offscreen video driver first and then an empty driver name. When SDL_VIDEODRIVER is
// set, the offscreen attempt is skipped so that it doesn't compete with that setting; the empty
// name is never skipped, so at least one attempt is made. The second follows a failed first one
// only if its error starts with "no video".
DemoReport runDemo(const DemoAssets& assets, DemoOptions o) {
    DemoReport r;
    for (const char* driver : {"offscreen", ""}) {
        if (const char* forced = std::getenv("SDL_VIDEODRIVER"); forced && *forced && *driver) continue;
        o.videoDriver = driver;
        r = renderDemoScene(assets, o);
        if (r.ok || r.error.rfind("no video", 0) != 0) break;  // opened, or failed for another reason
    }
    return r;
}

TEST(DemoScene, DrawsItsFramesAndWritesTheLastAsAScreenshot) {
    DemoOptions o;
    o.screenshotPath = ::testing::TempDir() + "/hr_demo.png";
    o.frames = 3;
    o.width = 640;
    o.height = 360;
    o.msaaSamples = 0;
    const DemoReport r = runDemo(simpleAssets(), o);
    if (!r.ok && (r.error.rfind("no video", 0) == 0 || r.error.find("cannot open") != std::string::npos))
        GTEST_SKIP() << "no window can be opened here: " << r.error;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frameMs.size(), 3u);
    EXPECT_GT(r.msToFirstFrame, 0);
    EXPECT_GT(r.lastFrame.drawCalls, 10);
    EXPECT_FALSE(r.context.empty());
    int w = 0, h = 0, n = 0;
    // Asks for 4 channels whatever the file holds, which the index i * 4 below depends on. The
    // buffer is the caller's to free with stbi_image_free.
    unsigned char* px = stbi_load(o.screenshotPath.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    // Not blank: plenty of different colours (sky, ground, road, truck, UI).
    std::set<std::uint32_t> colours;
    for (int i = 0; i < w * h; i += 7) colours.insert((std::uint32_t{px[i * 4]} << 16) | (std::uint32_t{px[i * 4 + 1]} << 8) | px[i * 4 + 2]);
    EXPECT_GT(colours.size(), 200u);
    stbi_image_free(px);
    std::filesystem::remove(o.screenshotPath);
}

TEST(DemoScene, ItsFramesChangeWhereTheTruckDrivesAndTheBarFills) {
    std::string why;
    // Declared before the renderer, so it is destroyed after it and the context still exists while
    // the renderer cleans up.
    auto window = gltest::openHidden(640, 360, false, why);
    if (!window) GTEST_SKIP() << "no window can be opened here: " << why;
    std::unique_ptr<Renderer> r = Renderer::create(window->isGles(), {}, why);
    ASSERT_NE(r, nullptr) << why;
    DemoScene scene(*r, simpleAssets());
    EXPECT_GT(scene.truckPosition(2).z, scene.truckPosition(0).z + 10) << "it drives north along the road";
    DrawList list;
    // Reads the pixels before the swap, because the back buffer's contents are undefined after it.
    auto frame = [&](double t) {
        scene.build(t, 640, 360, list);
        r->drawFrame(list, 640, 360);
        eng::ImageData img = r->readPixels(640, 360);
        window->swap();
        return img;
    };
    const eng::ImageData a = frame(0), b = frame(2);
    // The filling bar, at half scale in this window: further filled at 2 s.
    const UiRect bar = DemoScene::fillingBarRect();
    const int y = static_cast<int>((bar.y + bar.h / 2) / 2);
    const int x0 = static_cast<int>(bar.x / 2), x1 = static_cast<int>((bar.x + bar.w) / 2);
    // Counts the pixels along one row of the bar with strong green and weak red; white fails on
    // red, a dark track on green. A gain of 40 here is 80 reference pixels.
    auto filled = [&](const eng::ImageData& img) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += img.at(x, y).g > 150 && img.at(x, y).r < 150 ? 1 : 0;
        return n;
    };
    EXPECT_GT(filled(b), filled(a) + 40);
    // The world moved under the chase camera (the road's surroundings scroll) and the countdown ticked,
    // while the pause button (top right) stays as it was.
    EXPECT_GT(gltest::differingPixels(a, b, 0, 200, 640, 160), 2000);
    EXPECT_GT(gltest::differingPixels(a, b, 270, 7, 100, 40), 20);
    // This region must match to the pixel, which shows that the differences above come from what
    // moves in the scene and not from drawing that varies between frames.
    EXPECT_EQ(gltest::differingPixels(a, b, 590, 12, 38, 36), 0);
}

}  // namespace
