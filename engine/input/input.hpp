#pragma once
// Input as the scripts read it, fed by the window backend, a test or a scenario before each frame.
// Per-frame events ("went down this frame") are cleared at the end of the frame; held states stay
// until changed.
#include "engine/core/application.hpp"
#include "engine/core/math.hpp"

namespace eng {

// Throttle -1..1 (negative reverses), steer -1..1 (negative left), brake 0..1.
struct DriveInput {
    float throttle = 0, steer = 0, brake = 0;
    friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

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
    // Driving input from the keyboard, a gamepad, a scenario or the autopilot.
    DriveInput drive() const { return drive_; }
    void setDrive(DriveInput d) { drive_ = d; }
    // The pointer (mouse or first touch), in reference pixels, for dragging the on-screen wheel.
    bool pointerHeld() const { return pointerHeld_; }
    void setPointerHeld(bool h) { pointerHeld_ = h; }
    Vec2 pointer() const { return pointer_; }
    void setPointer(Vec2 p) { pointer_ = p; }

    // The arrow keys and WASD, held; and a gamepad's driving, as the window backend reads them.
    struct DriveKeys {
        bool up = false, down = false, left = false, right = false;
        friend bool operator==(const DriveKeys&, const DriveKeys&) = default;
    };
    DriveKeys driveKeys() const { return keys_; }
    void setDriveKeys(DriveKeys k) { keys_ = k; }
    DriveInput gamepad() const { return pad_; }
    void setGamepad(DriveInput d) { pad_ = d; }
    // Lane change keys went down this frame (-1 left, +1 right, 0 none).
    int laneKey() const { return lane_; }
    void setLaneKey(int dir) { lane_ = dir; }

    // How hard the game asks a gamepad to rumble, 0..1, held until changed; the window plays it on the
    // pads that have motors (a warning the player feels).
    float rumble() const { return rumble_; }
    void setRumble(float strength) { rumble_ = strength > 0 ? (strength < 1 ? strength : 1.0f) : 0.0f; }

    // Forgets this frame's key and lane presses (something took them before the game saw them).
    void clearFramePresses() {
        anyDown_ = false;
        lane_ = 0;
    }

    void frameEnd(Application&) override { clearFramePresses(); }

private:
    bool back_ = false;
    bool anyDown_ = false;
    bool pointerHeld_ = false;
    Vec2 pointer_{};
    Vec3 accel_{0, 0, -1};
    DriveInput drive_{};
    DriveKeys keys_{};
    DriveInput pad_{};
    int lane_ = 0;
    float rumble_ = 0;
};

InputSystem& input();

}  // namespace eng
