// A gamepad in the game's own window, through SDL's virtual joystick (no pad is plugged in here): plugged
// in during a level, its left stick steers the truck by the stick's position and its triggers work the
// gas and the brake by their travel; Start pauses; unplugged, it lets go of everything.
//
// Like the smoke runs it draws through SDL's offscreen driver, or on the X display with HR_SMOKE_DISPLAY=1
// (CI runs it so under Xvfb, one window at a time); where no window can be opened it skips. The run is
// in this process, since a virtual joystick belongs to the process that attached it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/window_run.hpp"
#include "backends/sdl_gl/bridge/input_bridge.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace {

namespace fs = std::filesystem;

// What the game made of the pad in one frame: the engine's gamepad input and what the truck was given.
struct Seen {
    eng::DriveCommand pad;
    eng::DriveCommand truck;
    float speed = 0;
    bool paused = false;  // the pause panel is shown and time stands still
};

// A stick or trigger position (-1..1, or 0..1 of a trigger's travel) as the joystick's raw axis value.
Sint16 stick(float v) { return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)); }
Sint16 trigger(float travel) { return static_cast<Sint16>(std::lround(-32768 + std::clamp(travel, 0.0f, 1.0f) * 65535)); }

// The stick past its dead zone, rescaled: what the window's input makes of a stick position.
float steerFor(float position, float deadZone = sdlgl::InputOptions{}.stickDeadZone) {
    return std::fabs(position) < deadZone ? 0 : (position - std::copysign(deadZone, position)) / (1 - deadZone);
}

class WindowSmokeGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "haulroad_pad_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const char* onDisplay = std::getenv("HR_SMOKE_DISPLAY");
        if (onDisplay == nullptr || std::string(onDisplay) != "1") setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL drops a pad's moves while none of the process's windows has the keyboard focus, and an
        // offscreen window (or one on a display without a window manager) never gets it; a player's
        // window has it while they play.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(WindowSmokeGamepad, TheStickSteersByItsPositionTheTriggersDriveByTheirTravelStartPauses) {
    // What the pad does, frame by frame: {frame, left stick x, right trigger, left trigger}.
    struct Move {
        long frame;
        float stickX, gas, brake;
    };
    const Move moves[] = {
        {20, 0, 0.6f, 0},      // gas at 60 % of the trigger's travel
        {200, 0.5f, 0.6f, 0},  // the stick half right
        {230, -1, 0.6f, 0},    // the stick hard left
        {250, 0.3f, 1, 0},     // a light touch right, full gas
        {270, 0, 0, 0.3f},     // let go of the gas, the brake at 30 %
    };
    constexpr long kPlugIn = 10, kStart = 290, kUnplug = 300, kFrames = 320;

    SDL_Joystick* pad = nullptr;
    std::map<long, Seen> seen;
    bool plugged = false;
    hr::WindowRunOptions o;
    o.level = 1;
    o.frames = kFrames;
    o.fixedStep = true;
    o.vsync = false;
    o.stats = true;  // the figures at the end instead of the log on the terminal
    o.dataDir = dir_ + "/data";
    o.beforeFrame = [&](eng::Application& app, long frame) {
        // What the last frame made of the pad.
        if (app.hasActiveScene())
            if (eng::GameObject* t = app.activeScene().find("Truck"))
                if (auto* c = t->getComponent<vehicle::TruckController>())
                    seen[frame - 1] = {eng::input().drive(eng::DriveSeat::Player), c->controller().driveInput(), c->speed(),
                                       app.timeScale() == 0 && app.activeScene().find("Canvas/PausePanel")->activeSelf()};
        if (frame == kPlugIn) {
            const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                        SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            ASSERT_NE(pad, nullptr) << SDL_GetError();
            plugged = true;
        }
        for (const Move& m : moves)
            if (m.frame == frame && pad != nullptr) {
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, stick(m.stickX));
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger(m.gas));
                SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, trigger(m.brake));
            }
        if ((frame == kStart || frame == kStart + 2) && pad != nullptr)
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, frame == kStart ? 1 : 0);
        if (frame == kUnplug && pad != nullptr) {
            const int index = static_cast<int>(SDL_JoystickInstanceID(pad));
            SDL_JoystickClose(pad);
            pad = nullptr;
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == index) SDL_JoystickDetachVirtual(i);
        }
    };
    const int status = hr::runWindowed(o);
    if (!plugged) GTEST_SKIP() << "no window could be opened here";
    ASSERT_TRUE(status == 0 || status == 3) << status;

    auto at = [&](long frame) {
        auto it = seen.find(frame);
        return it != seen.end() ? it->second : Seen{};
    };
    // Before any move the pad is at rest: nothing drives.
    EXPECT_EQ(at(kPlugIn + 5).pad, eng::DriveCommand{});
    // Each move, a few frames on: the engine's gamepad input and the truck's own input follow the pad.
    for (const Move& m : moves) {
        const Seen s = at(m.frame + 3);
        SCOPED_TRACE("the move at frame " + std::to_string(m.frame));
        EXPECT_NEAR(s.pad.throttle, m.gas, 0.01);
        EXPECT_NEAR(s.pad.brake, m.brake, 0.01);
        EXPECT_NEAR(s.pad.steer, steerFor(m.stickX), 0.01);
        // The truck drives on the pad alone (no key, pedal or script is used): the same values.
        EXPECT_NEAR(s.truck.throttle, m.gas, 0.01);
        EXPECT_NEAR(s.truck.brake, m.brake, 0.01);
        EXPECT_NEAR(s.truck.steer, steerFor(m.stickX), 0.01);
    }
    // The stick's position steers at once and holds: half right is the same steering 20 frames on.
    EXPECT_NEAR(at(201).truck.steer, steerFor(0.5f), 0.01);
    EXPECT_NEAR(at(228).truck.steer, steerFor(0.5f), 0.01);
    // Three seconds of 60 % gas moved the truck on; the brake slowed it.
    EXPECT_GT(at(199).speed, 3.0f);
    EXPECT_LT(at(289).speed, at(270).speed);
    // Start pauses, as the pause button does.
    EXPECT_FALSE(at(kStart - 1).paused);
    EXPECT_TRUE(at(kStart + 4).paused);
    // Unplugged, the pad lets go of everything.
    EXPECT_EQ(at(kUnplug + 5).pad, eng::DriveCommand{});
    EXPECT_EQ(at(kUnplug + 5).truck.throttle, 0);
}

}  // namespace
