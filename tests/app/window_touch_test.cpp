// Two fingers at once in the game's own window, through SDL's touch events (pushed as a touch screen's
// driver would push them): one holds GAS while another holds the "<" steering button, and the truck turns
// left while it speeds up; lifted, the steering finger lets its button go and the gas stays held; the right
// arrow key with the gas finger still down turns it the other way; the gas finger sliding off its pedal lets
// it go. SDL's mouse events made from the touches are ignored.
//
// It draws through SDL's offscreen driver, display or not: the touches are SDL's own events either way, and
// a window on a display without a window manager may lose the focus (which lets go of every finger) when
// another window comes and goes. Where no window can be opened it skips. The run is in this process, so its
// events can be pushed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/drivers/screen_driver_keys.hpp"
#include "app/window_run.hpp"
#include "backends/sdl_gl/draw_list.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace {

namespace fs = std::filesystem;

struct Seen {
    float heading = 0;  // degrees about up
    float speed = 0;
    bool gas = false, left = false;
};

// A touch at a button's centre, in SDL's terms (fractions of the window).
void pushFinger(Uint32 type, SDL_FingerID finger, eng::Vec2 window, int w, int h) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = window.x / static_cast<float>(w);
    e.tfinger.y = window.y / static_cast<float>(h);
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
    // What SDL makes of a touch for programs that only know the mouse: the game must not press twice.
    SDL_Event m{};
    m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : (type == SDL_FINGERUP ? SDL_MOUSEBUTTONUP : SDL_MOUSEMOTION);
    if (m.type == SDL_MOUSEMOTION) {
        m.motion.which = SDL_TOUCH_MOUSEID;
        m.motion.x = static_cast<Sint32>(window.x);
        m.motion.y = static_cast<Sint32>(window.y);
    } else {
        m.button.which = SDL_TOUCH_MOUSEID;
        m.button.button = SDL_BUTTON_LEFT;
        m.button.state = m.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        m.button.x = static_cast<Sint32>(window.x);
        m.button.y = static_cast<Sint32>(window.y);
    }
    SDL_PushEvent(&m);
}

void pushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

float headingOf(const eng::GameObject& truck) {
    const eng::Vec3 f = truck.transform().forward();
    return std::atan2(f.x, f.z) * eng::kRadToDeg;
}

// The heading change from a to b, in (-180, 180].
float turn(float a, float b) {
    float d = b - a;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}

}  // namespace

TEST(WindowSmokeTouch, TwoFingersHoldTheGasAndASteeringButtonAtOnceAndAKeyJoinsThem) {
    std::string tmpl = ::testing::TempDir() + "haulroad_touch_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // Frames (at 1/60 s): the mission text has typed itself by the first.
    constexpr long kGasDown = 250, kLeftDown = 290, kLeftUp = 330, kRightKey = 345, kRightUp = 385,
                   kSlideOff = 400, kFrames = 420;
    std::map<long, Seen> seen;
    bool pushed = false;
    hr::WindowRunOptions o;
    o.level = 1;
    o.frames = kFrames;
    o.fixedStep = true;
    o.vsync = false;
    o.stats = true;
    o.dataDir = dir + "/data";
    o.beforeFrame = [&](eng::Application& app, long frame) {
        if (!app.hasActiveScene()) return;
        eng::Scene& s = app.activeScene();
        eng::GameObject* truck = s.find("Truck");
        eng::GameObject* gas = s.find("Canvas/Hud/GasPedal");
        eng::GameObject* left = s.find("Canvas/Hud/Steering/SteerLeft");
        if (truck == nullptr || gas == nullptr || left == nullptr) return;
        const auto* c = truck->getComponent<vehicle::TruckController>();
        seen[frame - 1] = {headingOf(*truck), c != nullptr ? c->speed() : 0, gas->getComponent<eng::Button>()->held,
                           left->getComponent<eng::Button>()->held};
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (window == nullptr) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const sdlgl::UiViewport view = sdlgl::uiViewport(w, h);
        auto at = [&](eng::GameObject& b) { return view.toWindow(b.getComponent<eng::UiRect>()->screenRect().center()); };
        if (frame == kGasDown) pushFinger(SDL_FINGERDOWN, 41, at(*gas), w, h), pushed = true;
        if (frame == kLeftDown) pushFinger(SDL_FINGERDOWN, 42, at(*left), w, h);
        if (frame == kLeftUp) pushFinger(SDL_FINGERUP, 42, at(*left), w, h);
        if (frame == kRightKey) pushKey(SDL_SCANCODE_RIGHT, true);
        if (frame == kRightUp) pushKey(SDL_SCANCODE_RIGHT, false);
        if (frame == kSlideOff) pushFinger(SDL_FINGERMOTION, 41, {at(*gas).x, at(*gas).y - 200}, w, h);
    };
    const int status = hr::runWindowed(o);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (!pushed) GTEST_SKIP() << "no window could be opened here";
    ASSERT_TRUE(status == 0 || status == 3) << status;

    auto at = [&](long frame) {
        auto it = seen.find(frame);
        return it != seen.end() ? it->second : Seen{};
    };
    EXPECT_FALSE(at(kGasDown - 5).gas);
    EXPECT_TRUE(at(kGasDown + 5).gas);
    EXPECT_FALSE(at(kGasDown + 5).left);
    // Both fingers down: both buttons held, the truck faster and turning.
    EXPECT_TRUE(at(kLeftDown + 5).gas);
    EXPECT_TRUE(at(kLeftDown + 5).left);
    EXPECT_TRUE(at(kLeftUp - 5).gas && at(kLeftUp - 5).left);
    EXPECT_GT(at(kLeftUp).speed, at(kLeftDown).speed + 1) << "the gas finger drives while the other steers";
    const float leftTurn = turn(at(kLeftDown).heading, at(kLeftUp).heading);
    EXPECT_GT(std::fabs(leftTurn), 3) << "the truck turns while the gas is held";
    // The steering finger lifted: its button goes, the gas stays.
    EXPECT_FALSE(at(kLeftUp + 5).left);
    EXPECT_TRUE(at(kLeftUp + 5).gas);
    // The right arrow with the gas finger down turns it the other way.
    const float rightTurn = turn(at(kRightKey).heading, at(kRightUp).heading);
    EXPECT_LT(leftTurn * rightTurn, 0) << leftTurn << " then " << rightTurn;
    EXPECT_GT(std::fabs(rightTurn), 3);
    EXPECT_TRUE(at(kRightUp - 5).gas);
    // Slid off the pedal: let go, though the finger is still down.
    EXPECT_FALSE(at(kSlideOff + 5).gas);
}

// The screen-only driver's thumbs go down where a player sees the pedals and the steering buttons: the
// centres it takes from the layout's fixed places lie well inside the drawn buttons, at the 16:9 sizes and
// at a wider and a taller window (where the interface keeps its corners and the margins show the world).
TEST(WindowSmokeTouch, TheScreenDriversThumbsLandOnTheDrawnPedalsAndSteeringButtons) {
    using hr::ScreenDriverKeys;
    using hr::screen::Key;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const struct {
        const char* button;
        Key key;
    } buttons[] = {{"Canvas/Hud/GasPedal", Key::Gas},
                   {"Canvas/Hud/BrakePedal", Key::Brake},
                   {"Canvas/Hud/Steering/SteerLeft", Key::Left},
                   {"Canvas/Hud/Steering/SteerRight", Key::Right}};
    for (auto [ww, wh] : {std::pair{1280, 720}, std::pair{960, 540}, std::pair{1600, 720}, std::pair{1024, 768}}) {
        std::string tmpl = ::testing::TempDir() + "haulroad_thumbs_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        int checked = 0;
        hr::WindowRunOptions o;
        o.level = 1;
        o.frames = 12;
        o.fixedStep = true;
        o.vsync = false;
        o.stats = true;
        o.width = ww;
        o.height = wh;
        o.exactSize = true;
        o.dataDir = tmpl + "/data";
        o.beforeFrame = [&](eng::Application& app, long frame) {
            if (frame != 10 || !app.hasActiveScene()) return;
            SDL_Window* window = SDL_GL_GetCurrentWindow();
            if (window == nullptr) return;
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            const sdlgl::UiViewport view = sdlgl::uiViewport(w, h);
            for (const auto& b : buttons) {
                eng::GameObject* g = app.activeScene().find(b.button);
                ASSERT_NE(g, nullptr) << b.button;
                const eng::Rect r = g->getComponent<eng::UiRect>()->screenRect();
                const eng::Vec2 lo = view.toWindow({r.x + r.w * 0.2f, r.y + r.h * 0.2f});
                const eng::Vec2 hi = view.toWindow({r.x + r.w * 0.8f, r.y + r.h * 0.8f});
                const ScreenDriverKeys::Touch t = ScreenDriverKeys::place(b.key, w, h);
                const float x = t.x * static_cast<float>(w), y = t.y * static_cast<float>(h);
                EXPECT_TRUE(x > std::min(lo.x, hi.x) && x < std::max(lo.x, hi.x) && y > std::min(lo.y, hi.y) &&
                            y < std::max(lo.y, hi.y))
                    << b.button << " at " << w << "x" << h << ": the thumb at " << x << ", " << y << ", the button from "
                    << lo.x << ", " << lo.y << " to " << hi.x << ", " << hi.y;
                ++checked;
            }
        };
        const int status = hr::runWindowed(o);
        std::error_code ignored;
        fs::remove_all(tmpl, ignored);
        if (checked == 0) GTEST_SKIP() << "no window could be opened here";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(checked, 4) << ww << "x" << wh;
    }
}
