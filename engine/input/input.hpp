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
#include <vector>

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
    // The pointers, in reference pixels, for dragging the on-screen wheel: each held or free where it last
    // was. Pointer 0 is the mouse (and a scenario's or a test's one pointer); fingers are 1 and up (the ids
    // of eng::UiSystem's presses).
    struct Pointer {
        int id = 0;
        Vec2 at{};
        bool held = false;
        friend bool operator==(const Pointer&, const Pointer&) = default;
    };
    // The held pointers, lowest id first.
    std::vector<Pointer> heldPointers() const;
    // Every pointer that has been set, held or not, lowest id first (what a recording compares).
    const std::vector<Pointer>& pointers() const { return pointers_; }
    void setPointer(int id, Vec2 at, bool held);
    // Pointer 0 alone.
    bool pointerHeld() const { return !captured_ && pointerOf(0).held; }
    void setPointerHeld(bool h) { setPointer(0, pointerOf(0).at, h); }
    Vec2 pointer() const { return pointerOf(0).at; }
    void setPointer(Vec2 p) { setPointer(0, p, pointerOf(0).held); }

    // How hard the game asks a gamepad to rumble, 0..1, held until changed; the window plays it on the
    // pads that have motors (a warning the player feels).
    float rumble() const { return rumble_; }
    void setRumble(float strength) { rumble_ = strength > 0 ? (strength < 1 ? strength : 1.0f) : 0.0f; }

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
    Pointer pointerOf(int id) const;
    std::vector<Pointer> pointers_{Pointer{}};  // pointer 0 is always there
    Vec3 accel_ = kAtRest;
    static std::size_t index(DriveSeat s) { return static_cast<std::size_t>(s); }
    std::array<DriveCommand, 2> drive_{};
    float rumble_ = 0;
};

InputSystem& input();

}  // namespace eng
