#pragma once
// Input as the scripts read it, fed by the window backend, a test or a scenario before each frame.
// Per-frame events ("went down this frame") are cleared at the end of the frame; held states stay
// until changed.
#include <array>
#include <cstddef>

#include "engine/core/application.hpp"
#include "engine/core/math.hpp"
#include "engine/input/drive_command.hpp"

namespace eng {

class InputSystem : public System {
public:
    // The device's back key (Escape on a desktop), held this frame.
    bool backKey() const { return back_; }
    void setBackKey(bool held) { back_ = held; }
    // The accelerometer in g: x tilts right, the phone held in landscape.
    Vec3 acceleration() const { return accel_; }
    void setAcceleration(Vec3 a) { accel_ = a; }
    // Some key, mouse button or touch went down this frame.
    bool anyKeyDown() const { return anyDown_; }
    void keyDown() { anyDown_ = true; }
    // What each seat's driver asks of the truck, held until changed.
    DriveCommand drive(DriveSeat seat) const { return drive_[index(seat)]; }
    void setDrive(DriveSeat seat, DriveCommand c) { drive_[index(seat)] = c; }
    // The pointer (mouse or first touch), in reference pixels, for dragging the on-screen wheel.
    bool pointerHeld() const { return pointerHeld_; }
    void setPointerHeld(bool h) { pointerHeld_ = h; }
    Vec2 pointer() const { return pointer_; }
    void setPointer(Vec2 p) { pointer_ = p; }

    // Forgets this frame's key presses (something took them before the game saw them).
    void clearFramePresses() { anyDown_ = false; }

    void frameEnd(Application&) override { clearFramePresses(); }

private:
    bool back_ = false;
    bool anyDown_ = false;
    bool pointerHeld_ = false;
    Vec2 pointer_{};
    Vec3 accel_{0, 0, -1};
    static std::size_t index(DriveSeat s) { return static_cast<std::size_t>(s); }
    std::array<DriveCommand, 2> drive_{};
};

InputSystem& input();

}  // namespace eng
