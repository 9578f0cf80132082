#pragma once
// Input as the scripts read it, fed by the window backend, a test or a scenario before each frame.
// Per-frame events ("went down this frame") are cleared at the end of the frame; held states stay
// until changed.
//
// While the input is captured (a full-screen ad is up) the game reads it at rest: no back key, no key
// down, no drive command, no pointer held, the device lying flat. The feeders still write what the player
// really holds, so once the capture ends the game reads that.
#include <array>
#include <cstddef>

#include "engine/core/application.hpp"
#include "engine/core/math.hpp"
#include "engine/input/drive_command.hpp"

namespace eng {

class InputSystem : public System {
public:
    // The device's back key (Escape on a desktop), held this frame.
    bool backKey() const { return !captured_ && back_; }
    void setBackKey(bool held) { back_ = held; }
    // The accelerometer in g: x tilts right, the phone held in landscape.
    Vec3 acceleration() const { return captured_ ? kAtRest : accel_; }
    void setAcceleration(Vec3 a) { accel_ = a; }
    // Some key, mouse button or touch went down this frame.
    bool anyKeyDown() const { return !captured_ && anyDown_; }
    void keyDown() { anyDown_ = true; }
    // What each seat's driver asks of the truck, held until changed.
    DriveCommand drive(DriveSeat seat) const { return captured_ ? DriveCommand{} : drive_[index(seat)]; }
    void setDrive(DriveSeat seat, DriveCommand c) { drive_[index(seat)] = c; }
    // The pointer (mouse or first touch), in reference pixels, for dragging the on-screen wheel.
    bool pointerHeld() const { return !captured_ && pointerHeld_; }
    void setPointerHeld(bool h) { pointerHeld_ = h; }
    Vec2 pointer() const { return pointer_; }
    void setPointer(Vec2 p) { pointer_ = p; }

    // Something other than the game takes the input (a full-screen ad): see above.
    bool captured() const { return captured_; }
    void setCaptured(bool c) { captured_ = c; }

    // The device lying flat, as the input starts: no steering from the accelerometer.
    static constexpr Vec3 kAtRest{0, 0, -1};

    void frameEnd(Application&) override { anyDown_ = false; }

private:
    bool captured_ = false;
    bool back_ = false;
    bool anyDown_ = false;
    bool pointerHeld_ = false;
    Vec2 pointer_{};
    Vec3 accel_ = kAtRest;
    static std::size_t index(DriveSeat s) { return static_cast<std::size_t>(s); }
    std::array<DriveCommand, 2> drive_{};
};

InputSystem& input();

}  // namespace eng
