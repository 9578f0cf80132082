#pragma once
// What a driver asks of the truck for one frame: the one value every driver writes (the window's keys and
// gamepad, the player keys of a scenario or of a driver that presses them, the autopilot, a scenario's
// drive line, a replay) and the vehicle reads. It is plain data, copied whole and compared whole: the
// recorder writes it as one step and the replay reads it back the same.
//
// The pedals and steering are analog, as a stick or a script sets them; the driving keys are held or not,
// and the vehicle eases them in (a tap steers a little, a held key more).
#include <algorithm>
#include <cmath>

namespace eng {

struct DriveCommand {
    float throttle = 0;  // -1..1: forward, or reverse when negative
    float brake = 0;     // 0..1
    float steer = 0;     // -1..1: negative to the left, positive to the right
    // The driving keys held (arrows or WASD, a gamepad's d-pad): gas, brake or reverse, left, right.
    bool up = false, down = false, left = false, right = false;

    // The analog values brought into their ranges (anything not finite counts as 0); the keys as they are.
    DriveCommand clamped() const {
        auto fit = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
        DriveCommand c = *this;
        c.throttle = fit(throttle, -1, 1);
        c.brake = fit(brake, 0, 1);
        c.steer = fit(steer, -1, 1);
        return c;
    }
    bool anyKey() const { return up || down || left || right; }
    friend bool operator==(const DriveCommand&, const DriveCommand&) = default;
};

// Who writes a command. The two are added up by the vehicle: a person's hands (the keyboard, a gamepad, the
// player keys a driver presses) and a script (the autopilot, a scenario's drive line), so the autopilot
// drives a windowed run while the window's keys still reach the truck.
enum class DriveSeat : unsigned char { Player, Script };

}  // namespace eng
