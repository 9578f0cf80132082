// The renderer drawing into a hidden window: what each pass puts on screen, that frames change where
// the scene changes and nowhere else, the UI's fills, panels and text, misuse, and screenshots.
// Without any way to open a window (no display, no EGL) the tests skip. The game's own level drawn
// through the window's bridge is tests/app/renderer_level_test.cpp (the game's scenes are not the
// backend's to build).
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "backends/sdl_gl/scene_scale.hpp"
#include "tests/backends/gl_support.hpp"

// The leak checker can only name (and so suppress) what lies in libraries still loaded at exit: the
// tests keep the drivers SDL and EGL load, instead of unloading them when the window closes.
extern "C" int dlclose(void*) { return 0; }

namespace {

using eng::Quat;
using eng::Rgba8;
using eng::Vec3;
using namespace sdlgl;

// Positions in the picture written as plain numbers below, such as 101 or 150, hold at this size
// only. A rect in a UI element is in reference pixels, so it is halved to find it in the picture.
constexpr int kW = 640, kH = 360;  // half the reference size: the UI is drawn at scale 0.5

// One window and one renderer are opened for the whole suite and shared through static members. A
// test therefore has to release the meshes and textures it uploads and put back settings such as
// the scene scale, or the tests after it start from a different state.
class Rendering : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Ownership passes to the raw static pointers here and ends in TearDownTestSuite. When no
        // window opens, the renderer stays null and SetUp turns that into a skip, with the reasons
        // gathered in why_.
        window_ = gltest::openHidden(kW, kH, false, why_).release();
        if (!window_) return;
        renderer_ = Renderer::create(window_->isGles(), {}, why_).release();
        // The message is copied into a string, since a string_view does not own its characters.
        // Tests count the entries of log_ to see how often something was reported.
        if (renderer_) renderer_->setLog([](std::string_view s) { log_.emplace_back(s); });
    }
    static void TearDownTestSuite() {
        // The renderer goes before the window, whose OpenGL context it was created in. Either
        // pointer may be null after a failed start, and deleting null does nothing.
        delete renderer_;
        delete window_;
        renderer_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        // A missing window is the machine's affair and skips the test. A window without a renderer
        // is a real failure, so the next line asserts.
        if (!window_) GTEST_SKIP() << "no window can be opened here: " << why_;
        ASSERT_NE(renderer_, nullptr) << why_;
        // Messages from earlier tests would otherwise be counted by the tests that check the size
        // of log_.
        log_.clear();
    }

    // Draws one frame and returns what it put on screen. Passing r lets a second renderer draw
    // into the same window, which is how the tests compare two renderers on one scene.
    static eng::ImageData draw(const DrawList& list, Renderer* r = nullptr) {
        Renderer& renderer = r ? *r : *renderer_;
        renderer.drawFrame(list, kW, kH);
        // Read before the swap: after it the contents of the back buffer are no longer defined.
        eng::ImageData img = renderer.readPixels(kW, kH);
        window_->swap();
        return img;
    }

    // A camera at eye looking at target, bright noon light, fog far away, no sky dome.
    static DrawList scene(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0}) {
        DrawList l;
        l.camera.view = Mat4::lookAt(eye, target, up);
        // The cast keeps the aspect ratio a float, 640 / 360 = 1.78, where integer division would
        // give 1.
        l.camera.projection = Mat4::perspective(60, static_cast<float>(kW) / kH, 0.1f, 500);
        l.camera.position = eye;
        l.camera.fogColour = {0.2f, 0.3f, 0.4f, 1};
        l.camera.fogStart = 200;
        l.camera.fogEnd = 400;
        // The vector points from the scene towards the sun. Here it runs from the target to the
        // eye, so the light comes from behind the camera and the faces turned to the viewer are
        // lit.
        l.camera.sunDirection = (eye - target).normalized();
        return l;
    }

    static DrawList uiOnly() {
        DrawList l;
        // With the 3D part off and a black background, whatever is bright in the picture comes
        // from the UI list.
        l.draw3d = false;
        l.clearColour = {0, 0, 0, 1};
        return l;
    }

    static Window* window_;
    static Renderer* renderer_;
    static std::string why_;
    static std::vector<std::string> log_;
};
Window* Rendering::window_ = nullptr;
Renderer* Rendering::renderer_ = nullptr;
std::string Rendering::why_;
std::vector<std::string> Rendering::log_;

MeshDraw meshAt(MeshHandle m, Vec3 at, Quat rot = {}, Colour tint = {}) {
    MeshDraw d;
    d.mesh = m;
    d.model = Mat4::trs(at, rot, {1, 1, 1});
    d.tint = tint;
    return d;
}

// The sum of the three channel means, 0 to 765, cut to a whole number. A threshold of 60 on it
// amounts to 20 per channel.
int brightness(const gltest::Mean& m) { return static_cast<int>(m.r + m.g + m.b); }

// Where a world point lands in the window.
void toScreen(const DrawList& l, Vec3 p, int& x, int& y) {
    // transformPoint also divides by w, so s is in -1..1 for a point in view. The result makes
    // sense only for points in front of the camera.
    const Vec3 s = (l.camera.projection * l.camera.view).transformPoint(p);
    x = static_cast<int>((s.x * 0.5f + 0.5f) * kW);
    // The picture's rows run downwards while y in clip space runs upwards, hence the minus. s.y =
    // 1 gives row 0 and s.y = 0 gives row 180.
    y = static_cast<int>((0.5f - s.y * 0.5f) * kH);
}

TEST_F(Rendering, DrawsTheSkyFromItsHorizonColourUpToItsTopColour) {
    const MeshHandle dome = renderer_->uploadMesh(gltest::box({1, 1, 1}));
    DrawList l = scene({0, 2, 0}, {0, 2, -10});
    // Wider than the 60 degrees of scene(), so the top rows look further up the dome and the
    // gradient has gone further towards skyTop.
    l.camera.projection = Mat4::perspective(100, static_cast<float>(kW) / kH, 0.1f, 500);
    l.camera.skyTop = {0.1f, 0.3f, 0.9f, 1};
    l.camera.skyHorizon = {0.8f, 0.9f, 1.0f, 1};
    l.camera.sunDirection = {0, 0.3f, 1};  // behind the camera, no glare in view
    l.sky.dome = dome;
    // Clouds and the sun's disc would add their own colours to the strips measured below, which
    // are to show the gradient alone.
    l.sky.cloudCover = 0;
    l.sky.sunDisc = false;
    const eng::ImageData img = draw(l);
    // The camera looks level, so the horizon lies at half height. Strips four rows high across the
    // full width stay close to one height in the gradient.
    const gltest::Mean top = gltest::mean(img, 0, 0, kW, 4), middle = gltest::mean(img, 0, kH / 2 - 2, kW, 4);
    EXPECT_NEAR(middle.r, 0.8 * 255, 12);
    EXPECT_NEAR(middle.b, 1.0 * 255, 12);
    EXPECT_LT(top.r, middle.r - 40) << "towards the top colour";
    EXPECT_GT(top.b, top.r);
    // Below the horizon the fog colour shows.
    const gltest::Mean bottom = gltest::mean(img, 0, kH - 4, kW, 4);
    EXPECT_NEAR(bottom.r, 0.2 * 255, 12);
    renderer_->releaseMesh(dome);
}

TEST_F(Rendering, LightsMeshesByTheSunAndFadesThemIntoTheFog) {
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({1, 1, 1}));
    // The eye is at z = 6, which adds 6 to the depth of each cube: the far two lie about 61 and
    // exactly 206 units from it, against a fog that ends at 60.
    DrawList l = scene({0, 0, 6}, {0, 0, 0});
    l.camera.sunDirection = {1, 0, 0.15f};  // from the right: the cube's right face lit, its front barely
    l.camera.fogStart = 30;
    l.camera.fogEnd = 60;
    l.opaque.push_back(meshAt(cube, {0, 0, 0}, Quat::axisAngle({0, 1, 0}, 30)));
    l.opaque.push_back(meshAt(cube, {-25, 0, -50}));  // deep in the fog
    l.opaque.push_back(meshAt(cube, {0, 0, -200}));  // beyond the fog: not drawn at all
    const eng::ImageData img = draw(l);
    // The cube at z = -200 is straight ahead and well within the far plane at 500, so the fog
    // alone rules it out. The count must stay at 1: the cube at the edge of the fog is still
    // drawn.
    EXPECT_EQ(renderer_->lastFrame().culled, 1);
    // The cube turned 30 degrees: its right (+x) face is left of centre... the lit face is the brighter.
    const gltest::Mean left = gltest::mean(img, kW / 2 - 40, kH / 2 - 10, 20, 20);
    const gltest::Mean right = gltest::mean(img, kW / 2 + 20, kH / 2 - 10, 20, 20);
    EXPECT_GT(std::abs(brightness(left) - brightness(right)), 60) << "one face lit, the other in the sun's shade";
    // The far cube is almost the fog's colour; the fog itself is the background.
    int fx, fy;
    toScreen(l, {-25, 0, -50}, fx, fy);
    // The sample is only 3 x 3 pixels so that it stays within the small image of the distant cube.
    // Its colour must be near the fog's 51 red and 102 blue but, as the next check says, not equal
    // to it.
    const gltest::Mean far = gltest::mean(img, fx - 1, fy - 1, 3, 3);
    EXPECT_NE(brightness(far), brightness(gltest::mean(img, 0, kH - 3, 3, 3))) << "the far cube is there";
    EXPECT_NEAR(far.r, 0.2 * 255, 25);
    EXPECT_NEAR(far.b, 0.4 * 255, 25);
    renderer_->releaseMesh(cube);
}

TEST_F(Rendering, TwoFramesDifferWhereSomethingMovedAndNowhereElse) {
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
    // The two frames differ in the cube's x alone, so any other change between the pictures would
    // come from the renderer.
    auto frame = [&](float x) {
        DrawList l = scene({0, 2, 10}, {0, 0, 0});
        l.opaque.push_back(meshAt(cube, {x, 0, 0}));
        // The panel lets a fifth of the background through, so the check on its area also covers
        // the scene behind it.
        l.ui.push_back(UiPanel{{20, 20, 300, 100}, {0.1f, 0.1f, 0.2f, 0.8f}, 16});
        UiText t;
        t.text = "01:45";
        t.rect = {20, 20, 300, 100};
        t.size = 48;
        t.align = TextAlign::Centre;
        t.valign = TextVAlign::Middle;
        l.ui.push_back(t);
        return draw(l);
    };
    const eng::ImageData a = frame(-3), b = frame(3);
    // Built only for its camera, the same one that frame() uses, so that toScreen can find where
    // the cube stood in each picture.
    const DrawList l = scene({0, 2, 10}, {0, 0, 0});
    int lx, ly, rx, ry;
    toScreen(l, {-3, 0, 0}, lx, ly);
    toScreen(l, {3, 0, 0}, rx, ry);
    // The cube left the left of the screen and came to the right.
    EXPECT_GT(gltest::differingPixels(a, b, lx - 10, ly - 10, 20, 20), 350);
    // The sample holds 400 pixels and more than 350 must differ. differingPixels leaves out a
    // pixel whose channel differences add up to 6 or less, so rounding noise does not count.
    EXPECT_GT(gltest::differingPixels(a, b, rx - 10, ry - 10, 20, 20), 350);
    EXPECT_GT(gltest::mean(b, rx - 5, ry - 5, 10, 10).r, 150);
    EXPECT_GT(gltest::mean(a, lx - 5, ly - 5, 10, 10).r, 150);
    // The panel and its text (top left, at half scale) and the empty bottom strip are untouched.
    EXPECT_EQ(gltest::differingPixels(a, b, 10, 10, 150, 50), 0);
    EXPECT_EQ(gltest::differingPixels(a, b, 0, kH - 20, kW, 20), 0);
    EXPECT_GT(brightness(gltest::mean(a, 20, 20, 130, 40)), brightness(gltest::mean(a, 0, kH - 20, kW, 20)) - 300);
    renderer_->releaseMesh(cube);
}

// Seen from straight above: the terrain fills the screen, +x to the right.
DrawList terrainFromAbove(MeshHandle ground) {
    DrawList l;
    const Vec3 eye{0, 16, 0};
    // Looking straight down, the up vector decides how the picture is turned. With -z as up, +x
    // runs to the right, which the west and east samples of the terrain test rely on.
    l.camera.view = Mat4::lookAt(eye, {0, 0, 0}, {0, 0, -1});
    l.camera.projection = Mat4::perspective(60, static_cast<float>(kW) / kH, 0.1f, 100);
    l.camera.position = eye;
    l.camera.sunDirection = {0, 1, 0};
    // The ground's furthest corner, 20 units out in x and z, is about 33 from the eye, so fog
    // starting at 80 leaves its colours alone.
    l.camera.fogStart = 80;
    l.camera.fogEnd = 99;
    TerrainDraw t;
    t.mesh = ground;
    l.terrains.push_back(t);
    return l;
}

// Counts the sharp edges along one row by jumps in red between neighbouring pixels. The checker's
// colours are 230 apart, so an edge smeared evenly over four pixels, 57.5 a step, would not be
// counted.
int transitions(const eng::ImageData& img, int y) {
    int n = 0;
    for (int x = 1; x < img.width; ++x) n += std::abs(img.at(x, y).r - img.at(x - 1, y).r) > 60 ? 1 : 0;
    return n;
}

TEST_F(Rendering, BlendsTerrainLayersBySplatMapTilesThemAndShinesBySmoothnessInBothDetailModes) {
    // The detail mode is given when a renderer is created, so each round makes its own renderer,
    // with its own meshes and textures, beside the shared one. Both modes have to pass the same
    // checks.
    for (TerrainDetail detail : {TerrainDetail::PerPixel, TerrainDetail::Baked}) {
        SCOPED_TRACE(detail == TerrainDetail::Baked ? "baked" : "per pixel");
        RendererOptions o;
        o.terrainDetail = detail;
        o.bakedTerrainSize = 1024;
        std::string why;
        std::unique_ptr<Renderer> r = Renderer::create(window_->isGles(), o, why);
        ASSERT_NE(r, nullptr) << why;
        const MeshHandle ground = r->uploadMesh(gltest::ground(20, 8));
        TextureOptions splatOptions;
        // The splat map is just two texels wide. Without repeating, mipmaps or filtering, each
        // half of the ground reads exactly one texel, so the west is purely layer 0 and the east
        // purely layer 1.
        splatOptions.repeat = false;
        splatOptions.mipmaps = false;
        splatOptions.linear = false;
        eng::ImageData splat(2, 1);
        splat.set(0, 0, {255, 0, 0, 0});
        splat.set(1, 0, {0, 255, 0, 0});
        const TextureHandle splatTex = r->uploadTexture(splat, splatOptions);
        const TextureHandle red = r->uploadTexture(eng::ImageData(4, 4, {230, 40, 40, 255}));
        const TextureHandle blue = r->uploadTexture(eng::ImageData(4, 4, {40, 40, 230, 255}));
        const TextureHandle grey = r->uploadTexture(eng::ImageData(4, 4, {110, 110, 110, 255}));
        const TextureHandle check = r->uploadTexture(gltest::checker(64, 2, {250, 250, 250, 255}, {20, 20, 20, 255}));

        DrawList l = terrainFromAbove(ground);
        TerrainDraw& t = l.terrains[0];
        t.splat = splatTex;
        t.layerCount = 2;
        t.layers[0].texture = red;
        t.layers[1].texture = blue;
        eng::ImageData img = draw(l, r.get());
        const gltest::Mean west = gltest::mean(img, 20, kH / 2 - 10, 40, 20), east = gltest::mean(img, kW - 60, kH / 2 - 10, 40, 20);
        EXPECT_GT(west.r, west.b + 80) << "layer 0 where the splat map is red";
        EXPECT_GT(east.b, east.r + 80) << "layer 1 where it is green";
        // A layer beyond the layer count weighs nothing, whatever the splat map says.
        t.layerCount = 1;
        img = draw(l, r.get());
        const gltest::Mean eastOne = gltest::mean(img, kW - 60, kH / 2 - 10, 40, 20);
        // The east's splat texel names only layer 1, now outside the count, and layer 0 has to
        // take its place there rather than leave the ground black.
        EXPECT_GT(eastOne.r, eastOne.b + 80);

        // Tiling: a checker layer repeats every tile size metres.
        t.splat = {};
        t.layers[0].texture = check;
        t.layers[0].tileSize = {8, 8};
        const int coarse = transitions(draw(l, r.get()), kH / 2);
        t.layers[0].tileSize = {2, 2};
        // Tiles of 2 instead of 8 repeat four times as often along the row, so about four times
        // the edges are expected. Asking for more than three times leaves room for tiles cut off
        // at the window's sides.
        const int fine = transitions(draw(l, r.get()), kH / 2);
        EXPECT_GT(fine, coarse * 3) << coarse << " vs " << fine;

        // Smoothness: with the sun and the eye overhead, a smooth layer shows a highlight.
        t.layers[0].texture = grey;
        t.layers[0].tileSize = {15, 15};
        t.layers[0].smoothness = 0;
        // The middle of the picture is the ground right under the eye, where a sun straight
        // overhead is mirrored back into the camera.
        const gltest::Mean matte = gltest::mean(draw(l, r.get()), kW / 2 - 20, kH / 2 - 20, 40, 40);
        t.layers[0].smoothness = 1;
        const gltest::Mean shiny = gltest::mean(draw(l, r.get()), kW / 2 - 20, kH / 2 - 20, 40, 40);
        EXPECT_GT(brightness(shiny), brightness(matte) + 30);
    }
}

TEST_F(Rendering, ShowsWaterThroughItsAlphaAndMovesItsTextureWithTheOffset) {
    const MeshHandle plane = renderer_->uploadMesh(gltest::ground(20, 4));
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({2, 0.5f, 2}, {255, 30, 30, 255}));
    const TextureHandle stripes = renderer_->uploadTexture(gltest::checker(64, 4, {40, 140, 170, 255}, {180, 230, 240, 255}));
    // Only the camera of this list is wanted, so the terrain with its empty mesh handle is removed
    // again on the next line.
    DrawList l = terrainFromAbove({});
    l.terrains.clear();
    // With no terrain the background shows the fog colour. Near black, it keeps the water over
    // nothing low in red, so that the cube beneath stands out.
    l.camera.fogColour = {0.05f, 0.05f, 0.05f, 1};
    // The cube is half a unit high either way, so its top lies at y = -1, below the water plane at
    // y = 0.
    l.opaque.push_back(meshAt(cube, {0, -1.5f, 0}));
    MeshDraw w;
    w.mesh = plane;
    w.texture = stripes;
    w.shading = Shading::Water;
    w.tint = {1, 1, 1, 0.5f};
    w.uvScale = {3, 3};
    l.transparent.push_back(w);
    const eng::ImageData a = draw(l);
    const gltest::Mean overCube = gltest::mean(a, kW / 2 - 10, kH / 2 - 10, 20, 20);
    const gltest::Mean overNothing = gltest::mean(a, 20, 20, 40, 40);
    EXPECT_GT(overCube.r, overNothing.r + 40) << "the red cube shows through";
    EXPECT_LT(overCube.r, 240) << "but tinted by the water";
    // The checker has 4 cells across, each 0.25 of the texture, so this moves it by about a third
    // of a cell. A shift of a whole cell in both directions would bring the same pattern back and
    // show no change.
    l.transparent[0].uvOffset = {0.09f, 0.09f};
    const eng::ImageData b = draw(l);
    EXPECT_GT(gltest::differingPixels(a, b, 0, 0, kW, kH), kW * kH / 10) << "the ripples moved";
    renderer_->releaseMesh(plane);
    renderer_->releaseMesh(cube);
    renderer_->releaseTexture(stripes);
}

TEST_F(Rendering, FireFlickersWarmOverTimeAndBlobShadowsDarkenTheGround) {
    const MeshHandle plane = renderer_->uploadMesh(gltest::ground(20, 4));
    DrawList l = scene({0, 4, 8}, {0, 1, 0});
    l.camera.sunDirection = {0.2f, 1, 0.3f};
    TerrainDraw t;
    t.mesh = plane;
    t.tint = {0.4f, 0.4f, 0.4f, 1};  // grey, so that light added on it shows
    l.terrains.push_back(t);
    // The baseline, taken before the shadow and the fire are added. The checks below compare with
    // it, so the ground's own colour cancels out.
    const eng::ImageData plain = draw(l);
    l.shadows.push_back({{-3, 0, 0}, {1.5f, 1.5f}, 0.8f});
    l.fires.push_back({{3, 0, 0}, 0.6f, 2.0f, 1.0f, 0.0f});
    l.time = 0;
    const eng::ImageData a = draw(l);
    // Nothing but the time changes between a and b, so any difference between them is animation.
    l.time = 0.37;
    const eng::ImageData b = draw(l);
    const Mat4 vp = l.camera.projection * l.camera.view;
    // The same mapping as toScreen, with the product of the two matrices worked out once.
    auto screen = [&](Vec3 p, int& x, int& y) {
        const Vec3 s = vp.transformPoint(p);
        x = static_cast<int>((s.x * 0.5f + 0.5f) * kW);
        y = static_cast<int>((0.5f - s.y * 0.5f) * kH);
    };
    int sx, sy, fx, fy;
    screen({-3, 0, 0}, sx, sy);
    // Aimed 0.8 above the fire's base, so that the samples fall on the flames and not on the
    // ground before them.
    screen({3, 0.8f, 0}, fx, fy);
    EXPECT_LT(brightness(gltest::mean(a, sx - 3, sy - 3, 6, 6)), brightness(gltest::mean(plain, sx - 3, sy - 3, 6, 6)) - 60);
    // What counts is the gain over the plain picture. Light that gains more red than blue is warm,
    // however bright the ground was.
    const gltest::Mean flame = gltest::mean(a, fx - 15, fy - 30, 30, 40), before = gltest::mean(plain, fx - 15, fy - 30, 30, 40);
    EXPECT_GT(flame.r - before.r, 20) << "the flames glow";
    EXPECT_GT(flame.r - before.r, flame.b - before.b) << "warm, not white";
    EXPECT_GT(gltest::differingPixels(a, b, fx - 30, fy - 60, 60, 80), 50) << "and move";
    EXPECT_EQ(gltest::differingPixels(a, b, sx - 10, sy - 5, 20, 10), 0) << "the shadow holds still";
    renderer_->releaseMesh(plane);
}

TEST_F(Rendering, FillsImagesByTheirAmountFromTheirOrigin) {
    struct Case {
        const char* name;
        FillMethod method;
        // Its meaning depends on the method. In the table 0 and 1 are left and right for
        // Horizontal, bottom and top for Vertical, while for Radial360 0, 1 and 2 are bottom,
        // right and top.
        int origin;
        bool clockwise;
        float amount;
        std::vector<std::pair<float, float>> filled, empty;  // points in the rect, 0..1, y down
    };
    // Radial example: from the top, clockwise, a quarter covers the top right quadrant, so (0.75,
    // 0.25) is filled while (0.25, 0.25) and (0.75, 0.75) are empty. From the right, three
    // quarters run through bottom and left up to the top and leave that same quadrant empty, hence
    // the point (0.7, 0.3).
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.5f, {{0.25f, 0.5f}}, {{0.75f, 0.5f}}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, {{0.9f, 0.5f}}, {{0.5f, 0.5f}, {0.1f, 0.5f}}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.3f, {{0.5f, 0.9f}}, {{0.5f, 0.5f}, {0.5f, 0.1f}}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.3f, {{0.5f, 0.1f}}, {{0.5f, 0.5f}}},
        {"radial from the top, clockwise", FillMethod::Radial360, 2, true, 0.25f, {{0.75f, 0.25f}}, {{0.25f, 0.25f}, {0.75f, 0.75f}}},
        {"radial from the top, anticlockwise", FillMethod::Radial360, 2, false, 0.25f, {{0.25f, 0.25f}}, {{0.75f, 0.25f}}},
        {"radial from the bottom, half", FillMethod::Radial360, 0, true, 0.5f, {{0.25f, 0.5f}}, {{0.75f, 0.5f}}},
        {"radial from the right, three quarters", FillMethod::Radial360, 1, true, 0.75f, {{0.5f, 0.8f}, {0.2f, 0.5f}, {0.4f, 0.2f}}, {{0.7f, 0.3f}}},
        {"nothing", FillMethod::Horizontal, 0, true, 0.0f, {}, {{0.05f, 0.5f}, {0.5f, 0.5f}}},
        {"full", FillMethod::Radial360, 0, true, 1.0f, {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}}, {}},
    };
    for (const Case& c : cases) {
        DrawList l = uiOnly();
        // No texture is set, so the image is a plain light area on black and a single red value
        // tells filled from empty.
        UiImage img;
        img.rect = {320, 180, 640, 360};
        img.fill = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        l.ui.push_back(img);
        const eng::ImageData shot = draw(l);
        // The rect at half scale: 160..480 x 90..270 in the window.
        auto px = [&](std::pair<float, float> p) { return shot.at(160 + static_cast<int>(p.first * 320), 90 + static_cast<int>(p.second * 180)); };
        // The point (0.25, 0.5) is read at pixel 160 + 80 = 240, 90 + 90 = 180. The points keep
        // away from the fill's edges, so smoothing there cannot blur the answer.
        for (auto p : c.filled) EXPECT_GT(px(p).r, 200) << c.name << " at " << p.first << "," << p.second;
        for (auto p : c.empty) EXPECT_LT(px(p).r, 50) << c.name << " at " << p.first << "," << p.second;
    }
}

TEST_F(Rendering, DrawsRoundedOutlinedPanelsAndNineSlicedImages) {
    DrawList l = uiOnly();
    // In the window this is 100..300 by 100..200, with a corner radius of 30 and an outline 5
    // pixels wide.
    UiPanel p{{200, 200, 400, 200}, {0, 0.8f, 0, 1}, 60};
    p.outlineColour = {1, 0, 0, 1};
    p.outlineWidth = 10;
    l.ui.push_back(p);
    const eng::ImageData shot = draw(l);
    // The pixel is inside the rect, but about 41 from the corner circle's centre at (130, 130),
    // more than the radius of 30, so the background must show.
    EXPECT_LT(shot.at(101, 101).g, 30) << "the corner is cut round";
    EXPECT_GT(shot.at(200, 150).g, 150) << "the middle is the panel";
    EXPECT_LT(shot.at(200, 150).r, 30);
    EXPECT_GT(shot.at(200, 102).r, 150) << "the outline runs inside the edge";
    // Nine-slice: the corners of a rounded image keep their size whatever the rect.
    eng::ImageData card(32, 32, {255, 255, 255, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) card.set(x, y, {255, 255, 255, 0});  // a transparent 4 x 4 corner
    // Nearest sampling without mipmaps keeps the border between the transparent corner and the
    // white card sharp, so that checks a pixel or two from it are reliable.
    TextureOptions o;
    o.repeat = false;
    o.mipmaps = false;
    o.linear = false;
    const TextureHandle tex = renderer_->uploadTexture(card, o);
    // Simply stretched, the wide card would have a transparent corner 50 pixels across, 4 of 32
    // texels over 400 pixels, and the check at 50 + 5 would fail.
    for (float width : {200.0f, 800.0f}) {
        DrawList u = uiOnly();
        UiImage img;
        img.texture = tex;
        img.rect = {100, 100, width, 300};
        img.sliceBorder = 8;
        img.sliceScale = 2;  // 8 texels -> 16 reference pixels -> 8 window pixels, the corner 4 of them
        u.ui.push_back(img);
        const eng::ImageData s = draw(u);
        EXPECT_LT(s.at(50 + 1, 50 + 1).r, 30) << width;
        EXPECT_LT(s.at(50 + 3, 50 + 3).r, 30) << width;
        EXPECT_GT(s.at(50 + 5, 50 + 5).r, 200) << width;
        // Near the rect's right end: only the card's top left corner is transparent, so the top
        // right one must be solid.
        EXPECT_GT(s.at(50 + static_cast<int>(width / 2) - 6, 50 + 6).r, 200) << width;
    }
    renderer_->releaseTexture(tex);
}

TEST_F(Rendering, DrawsTextWhereItIsAlignedWithItsOutline) {
    DrawList l = uiOnly();
    UiText t;
    t.text = "HAUL";
    t.rect = {0, 0, 1280, 720};
    t.size = 96;
    t.face = FontFace::Bold;
    t.align = TextAlign::Right;
    t.valign = TextVAlign::Middle;
    t.colour = {1, 1, 1, 1};
    t.outlineColour = {1, 0, 0, 1};
    t.outlineWidth = 3;
    l.ui.push_back(t);
    const eng::ImageData shot = draw(l);
    // Ink is counted in the left and right thirds of the picture only, columns 0 to 212 and 427 to
    // 639. The middle third adds to neither, so a long word may reach into it.
    int leftInk = 0, rightInk = 0, white = 0, red = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba8 c = shot.at(x, y);
            // White letters and red outline are both high in red, so red alone tells ink from the
            // black background. Green and blue then part the two, and blended pixels between them
            // count as neither.
            if (c.r < 60) continue;
            (x < kW / 3 ? leftInk : rightInk) += x < kW / 3 || x > kW * 2 / 3 ? 1 : 0;
            white += c.g > 200 && c.b > 200;
            red += c.g < 60 && c.b < 60;
        }
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 500);
    EXPECT_GT(white, 300) << "the letters";
    EXPECT_GT(red, 100) << "their outline";
}

TEST_F(Rendering, DrawsTheSameSceneAtTheLowestSceneScaleWithTheInterfaceAtFullResolution) {
    const MeshHandle dome = renderer_->uploadMesh(gltest::box({1, 1, 1}));
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
    const MeshHandle pole = renderer_->uploadMesh(gltest::box({0.08f, 1.5f, 0.08f}, {30, 40, 250, 255}));
    const MeshHandle floor = renderer_->uploadMesh(gltest::ground(20));
    DrawList l = scene({0, 3, 9}, {0, 0, 0});
    l.sky.dome = dome;
    l.opaque.push_back(meshAt(floor, {0, -1, 0}, {}, {0.3f, 0.6f, 0.3f, 1}));
    l.opaque.push_back(meshAt(cube, {-2, 0, 0}));
    l.opaque.push_back(meshAt(pole, {3, 0.5f, 0}));  // a few pixels wide: the first thing a low scale would lose
    // Fully opaque, so that the coarser scene behind it cannot show through and the panel's area
    // can be compared exactly. It covers 20..220 by 20..80 in the window, and the area compared
    // lies inside that.
    l.ui.push_back(UiPanel{{40, 40, 400, 120}, {0.1f, 0.12f, 0.16f, 1}, 16});
    UiText t;
    t.text = "01:45";
    t.rect = {40, 40, 400, 120};
    t.size = 64;
    t.align = TextAlign::Centre;
    t.valign = TextVAlign::Middle;
    l.ui.push_back(t);

    const eng::ImageData full = draw(l);
    EXPECT_EQ(renderer_->sceneScale(), 1.0f);
    const float lowest = SceneScaleOptions{}.minScale;
    // The lowest scale of the default options and the renderer's own lower limit both have to give
    // a whole picture.
    for (const float scale : {lowest, Renderer::kMinSceneScale}) {
        SCOPED_TRACE(scale);
        draw(uiOnly());  // something else in the window first: the scene must cover it all
        renderer_->setSceneScale(scale);
        const eng::ImageData low = draw(l);
        // The interface is drawn at the window's resolution: the opaque panel and its text, pixel for pixel.
        EXPECT_EQ(gltest::differingPixels(full, low, 30, 30, 180, 40), 0);
        // The scene is all there: each block of the picture about the colour it was.
        int off = 0;
        // Starts at row 100, below the panel. Block means are compared because single pixels along
        // edges do change at a lower scale. There are 13 rows of 32 blocks, 416 in all, of which 6
        // may be off.
        for (int y = 100; y + 20 <= kH; y += 20)
            for (int x = 0; x + 20 <= kW; x += 20) {
                const gltest::Mean a = gltest::mean(full, x, y, 20, 20), b = gltest::mean(low, x, y, 20, 20);
                off += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40 ? 1 : 0;
            }
        EXPECT_LE(off, 6) << "blocks of the scene that changed colour";
        int px, py;
        toScreen(l, {3, 0.5f, 0}, px, py);
        EXPECT_GT(gltest::mean(low, px - 1, py - 8, 3, 16).b, 120) << "the thin pole";
        toScreen(l, {-2, 0, 0}, px, py);
        EXPECT_GT(gltest::mean(low, px - 5, py - 5, 10, 10).r, 150) << "the cube";
    }
    renderer_->setSceneScale(0);  // clamped to the lowest
    EXPECT_EQ(renderer_->sceneScale(), Renderer::kMinSceneScale);
    // The renderer is shared, so the scale has to be back at 1 for the tests that follow. The next
    // check also shows that the low scales leave nothing behind in the picture.
    renderer_->setSceneScale(1);
    EXPECT_EQ(gltest::differingPixels(full, draw(l), 0, 0, kW, kH), 0) << "back at 1, straight into the window";
    for (MeshHandle m : {dome, cube, pole, floor}) renderer_->releaseMesh(m);
}

TEST_F(Rendering, RedrawsOnlyTheInterfaceThatChangedAndShowsWhatAFreshRendererWould) {
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
    auto frame = [&](float cubeX, const std::string& clock, float fill, bool banner) {
        DrawList l = scene({0, 2, 10}, {0, 0, 0});
        l.opaque.push_back(meshAt(cube, {cubeX, 0, 0}));
        l.ui.push_back(UiPanel{{20, 20, 300, 100}, {0.1f, 0.1f, 0.2f, 0.8f}, 16, 0, {1, 1, 1, 0.5f}, 2});
        UiText t;
        t.text = clock;
        t.rect = {20, 20, 300, 100};
        t.size = 48;
        t.align = TextAlign::Centre;
        t.valign = TextVAlign::Middle;
        t.shadowColour = {0, 0, 0, 0.4f};
        l.ui.push_back(t);
        UiImage bar;
        bar.rect = {400, 40, 500, 30};
        bar.colour = {1, 0.7f, 0.1f, 1};
        bar.fill = FillMethod::Horizontal;
        bar.fillAmount = fill;
        l.ui.push_back(bar);
        if (banner) l.ui.push_back(UiPanel{{480, 640, 320, 60}, {0.95f, 0.95f, 0.95f, 0.97f}, 8});
        return l;
    };
    std::string why;
    std::unique_ptr<Renderer> fresh;
    struct Step {
        const char* what;
        float cubeX;
        const char* clock;
        float fill;
        bool banner;
        std::size_t mostRedrawn;  // window pixels
    };
    // The order matters: the shared renderer keeps its interface from one step to the next, and
    // each limit allows for what changed since the step before. The clock's panel is 150 x 50
    // window pixels, so 160 x 60 leaves a small margin round it, and the 250 x 15 bar likewise
    // gets 260 x 20. A limit of the whole window leaves only the picture to be checked.
    const std::vector<Step> steps = {
        {"the first frame draws it all", -3, "01:45", 0.2f, true, std::size_t{kW} * kH},
        {"the same interface over a moved scene", 3, "01:45", 0.2f, true, 0},
        {"a new clock text", 3, "01:44", 0.2f, true, 160 * 60},
        {"a longer fill", 3, "01:44", 0.6f, true, 260 * 20},
        // Fewer glyphs: only that text's place, not all of it again.
        {"a shorter clock text", 3, "9:59", 0.6f, true, 160 * 60},
        // Two changes far apart: each its own rectangle, not one round both.
        {"the clock and the fill at once", 3, "9:58", 0.8f, true, 160 * 60 + 260 * 20},
        {"a panel gone", 3, "9:58", 0.8f, false, std::size_t{kW} * kH},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const DrawList l = frame(s.cubeX, s.clock, s.fill, s.banner);
        const eng::ImageData cached = draw(l);
        // The count shows that little was redrawn, and the comparison below that nothing was left
        // stale. Either check alone could pass with a broken cache.
        EXPECT_LE(renderer_->lastFrame().uiPixelsRedrawn, s.mostRedrawn);
        // What a renderer that has drawn nothing before puts on screen for the same frame.
        fresh = Renderer::create(window_->isGles(), {}, why);
        ASSERT_NE(fresh, nullptr) << why;
        // A mesh handle belongs to the renderer that gave it out, so the fresh renderer gets its
        // own cube and the copied list its handle.
        const MeshHandle freshCube = fresh->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
        DrawList same = l;
        same.opaque[0].mesh = freshCube;
        EXPECT_EQ(gltest::differingPixels(cached, draw(same, fresh.get()), 0, 0, kW, kH), 0);
        fresh->releaseMesh(freshCube);
        fresh.reset();
    }
    renderer_->releaseMesh(cube);
}

TEST_F(Rendering, WithItsScenesProgramsLeftForLaterDrawsTheInterfaceAtOnceAndTheSceneAsBefore) {
    RendererOptions later;
    later.sceneProgramsLater = true;
    std::string why;
    std::unique_ptr<Renderer> quick = Renderer::create(window_->isGles(), later, why);
    ASSERT_NE(quick, nullptr) << why;
    // A list without a scene, so quick can draw it before its scene programs exist. The shared
    // renderer, set up in full, gives the picture to match.
    DrawList splash = uiOnly();
    splash.ui.push_back(UiPanel{{100, 100, 400, 200}, {0.9f, 0.6f, 0.1f, 1}, 20});
    EXPECT_EQ(gltest::differingPixels(draw(splash), draw(splash, quick.get()), 0, 0, kW, kH), 0);

    const MeshHandle mine = renderer_->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
    const MeshHandle its = quick->uploadMesh(gltest::box({1, 1, 1}, {250, 40, 30, 255}));
    DrawList l = scene({0, 2, 6}, {0, 0, 0});
    l.opaque.push_back(meshAt(mine, {0, 0, 0}));
    const eng::ImageData expected = draw(l);
    l.opaque[0].mesh = its;
    // The first frame with a scene sets the rest up by itself, as finishSetup would.
    EXPECT_EQ(gltest::differingPixels(expected, draw(l, quick.get()), 0, 0, kW, kH), 0);
    // Asked for after the scene was already drawn, it must still report success, so a caller need
    // not know whether a frame got there first.
    EXPECT_TRUE(quick->finishSetup(why)) << why;
    quick->releaseMesh(its);
    renderer_->releaseMesh(mine);
}

TEST_F(Rendering, SkipsAndReportsOnceWhatWasReleasedAndGivesReusedSlotsNewHandles) {
    const MeshHandle cube = renderer_->uploadMesh(gltest::box({1, 1, 1}));
    const TextureHandle tex = renderer_->uploadTexture(eng::ImageData(2, 2, {255, 0, 0, 255}));
    renderer_->releaseMesh(cube);
    renderer_->releaseTexture(tex);
    EXPECT_FALSE(renderer_->valid(cube));
    EXPECT_FALSE(renderer_->valid(tex));
    DrawList l = scene({0, 0, 5}, {0, 0, 0});
    l.opaque.push_back(meshAt(cube, {0, 0, 0}));
    UiImage img;
    img.texture = tex;
    img.rect = {0, 0, 100, 100};
    l.ui.push_back(img);
    draw(l);
    // One mesh and one image make two skipped items, counted anew for each frame, while the log
    // keeps a single message for each over both frames.
    EXPECT_EQ(renderer_->lastFrame().skipped, 2);
    draw(l);
    EXPECT_EQ(renderer_->lastFrame().skipped, 2);
    EXPECT_EQ(log_.size(), 2u) << "each fault once, not once a frame";
    // The freed slot is used again under a new generation; the old handle stays dead.
    const MeshHandle again = renderer_->uploadMesh(gltest::box({1, 1, 1}));
    // The upload gets the slot just freed, so the index alone cannot tell the two meshes apart.
    // Without the generation the old handle would now draw the new cube.
    EXPECT_EQ(again.index, cube.index);
    EXPECT_NE(again.generation, cube.generation);
    EXPECT_TRUE(renderer_->valid(again));
    EXPECT_FALSE(renderer_->valid(cube));
    renderer_->releaseMesh(again);
    renderer_->releaseMesh(again);  // twice: harmless
}

TEST_F(Rendering, RefusesMeshesAndImagesThatDoNotHoldTogether) {
    eng::MeshData bad = gltest::box({1, 1, 1});
    // The box has 24 vertices, so 23 is the highest index allowed.
    bad.indices.back() = 999;
    EXPECT_FALSE(renderer_->uploadMesh(bad));
    // Two indices do not make up a triangle, although both point at vertices that exist.
    bad.indices = {0, 1};
    EXPECT_FALSE(renderer_->uploadMesh(bad));
    EXPECT_FALSE(renderer_->uploadMesh(eng::MeshData{}));
    eng::ImageData img(4, 4);
    // The data is now one element short of what a 4 x 4 image needs.
    img.pixels.pop_back();
    EXPECT_FALSE(renderer_->uploadTexture(img));
    EXPECT_FALSE(renderer_->uploadTexture(eng::ImageData{}));
    // Three meshes and two images were refused, each with one message. SetUp emptied the log, so
    // nothing else is in it.
    EXPECT_EQ(log_.size(), 5u);
    // A mesh's bounds come from its vertices, whatever its bounds field says.
    eng::MeshData stale = gltest::box({2, 1, 1});
    stale.bounds = {};
    const MeshHandle h = renderer_->uploadMesh(stale);
    EXPECT_FLOAT_EQ(renderer_->bounds(h).max.x, 2);
    renderer_->releaseMesh(h);
}

TEST_F(Rendering, WritesScreenshotsThatReadBackPixelForPixel) {
    DrawList l = uiOnly();
    l.ui.push_back(UiPanel{{100, 100, 500, 300}, {1, 0.5f, 0.1f, 1}, 30});
    const eng::ImageData shot = draw(l);
    EXPECT_EQ(shot.at(0, 0), (Rgba8{0, 0, 0, 255}));
    // The panel covers rows 50 to 200 of the window. Were the rows stored bottom first, row 100
    // would hold what is at row 259, below the panel, and be black.
    EXPECT_GT(shot.at(100, 100).r, 200) << "top rows first";
    const std::string path = ::testing::TempDir() + "/hr_renderer_shot.png";
    std::string error;
    ASSERT_TRUE(writePng(path, shot, error)) << error;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the data has the same
    // layout as shot.pixels and can be compared element by element.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_TRUE(std::equal(shot.pixels.begin(), shot.pixels.end(), data));
    stbi_image_free(data);
    std::filesystem::remove(path);
    // A folder that does not exist makes the write fail. The caller must get false and a message
    // that names the path.
    EXPECT_FALSE(writePng("/nonexistent-dir/shot.png", shot, error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
}

// The same shaders with the OpenGL ES header: the picture matches desktop OpenGL.
TEST(RenderingOnGles, DrawsTheSamePictureAsDesktopOpenGl) {
    // Opens a window and a renderer of its own for each kind of context, and both are closed on
    // return, the renderer first. An empty image means that no such picture could be made.
    auto picture = [](bool gles, std::string& why) -> eng::ImageData {
        auto window = gltest::openHidden(kW, kH, gles, why);
        // Asking for one kind of context may yield the other, and comparing two pictures of the
        // same kind would prove nothing.
        if (!window || window->isGles() != gles) return {};
        std::unique_ptr<Renderer> r = Renderer::create(gles, {}, why);
        if (!r) {
            // Once the right window is open, a renderer that cannot be created is a failure and
            // not a reason to skip.
            ADD_FAILURE() << why;
            return {};
        }
        const MeshHandle cube = r->uploadMesh(gltest::box({1, 1, 1}, {200, 120, 40, 255}));
        DrawList l;
        l.camera.view = Mat4::lookAt({2, 3, 6}, {0, 0, 0});
        l.camera.projection = Mat4::perspective(60, static_cast<float>(kW) / kH, 0.1f, 100);
        l.camera.position = {2, 3, 6};
        l.opaque.push_back(meshAt(cube, {0, 0, 0}));
        l.ui.push_back(UiPanel{{40, 40, 400, 120}, {0.1f, 0.2f, 0.3f, 0.8f}, 24});
        UiText t;
        t.text = "Ready?";
        t.rect = {40, 40, 400, 120};
        t.size = 48;
        l.ui.push_back(t);
        r->drawFrame(l, kW, kH);
        return r->readPixels(kW, kH);
    };
    std::string why;
    const eng::ImageData desktop = picture(false, why);
    if (desktop.empty()) GTEST_SKIP() << "no desktop OpenGL window: " << why;
    const eng::ImageData es = picture(true, why);
    if (es.empty()) GTEST_SKIP() << "no OpenGL ES window: " << why;
    int off = 0;
    // Drivers may round differently, so each channel value may be off by 3, and fewer than one in
    // a hundred of the 921600 values, 9216, may be off by more.
    for (std::size_t i = 0; i < es.pixels.size(); ++i) off += std::abs(es.pixels[i] - desktop.pixels[i]) > 3 ? 1 : 0;
    EXPECT_LT(off, static_cast<int>(es.pixels.size() / 100));
}

}  // namespace
