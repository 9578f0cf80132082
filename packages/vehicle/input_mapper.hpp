#pragma once
// Turns what the player does into the truck's drive command, for the steering scheme in force.
//
// - Steering-wheel scheme: the on-screen wheel steers; dragging turns it, and let go it springs back.
// - Tilt scheme: the accelerometer's x component steers, past a small dead zone.
// - Touch scheme: the left and right on-screen buttons steer.
// Keys, buttons, the wheel and tilt ask for less lock the faster the truck goes (see MapperTuning).
// In every scheme the on-screen gas and brake pedals work the throttle and brakes, and the desktop keys, a
// gamepad and scripted input (a scenario's drive line, the autopilot) steer and drive as well. Sources add up
// and are clamped; the strongest brake wins.
#include <cstdint>

#include "engine/input/drive_command.hpp"

namespace vehicle {

enum class SteeringScheme : std::uint8_t { Wheel, Tilt, Touch };

// The scheme the controller's two switches select; with both on, the wheel wins.
constexpr SteeringScheme schemeFor(bool steeringWheelMode, bool accelerometerSteering) {
    return steeringWheelMode ? SteeringScheme::Wheel
                             : (accelerometerSteering ? SteeringScheme::Tilt : SteeringScheme::Touch);
}

// The raw controls, as the input layer and the on-screen widgets report them, held until changed.
struct PlayerControls {
    bool wheelHeld = false;    // a finger is on the on-screen wheel
    float wheelDragAngle = 0;  // degrees the drag has turned it to, positive clockwise (to the right)
    float accelerometerX = 0;  // in g; positive when the device is tilted to the right
    bool leftButton = false;   // the touch scheme's steering buttons
    bool rightButton = false;
    bool gasPedal = false;  // on-screen pedals, in every scheme
    bool brakePedal = false;
    // The drivers' commands, as the input layer holds them: the player's hands (keys, a gamepad's stick and
    // triggers) and a script's (a scenario's drive line, the autopilot).
    eng::DriveCommand player;
    eng::DriveCommand scripted;
};

struct MapperTuning {
    float wheelLockDegrees = 180;      // the on-screen wheel's turn for full steering
    float wheelReturnPerSecond = 540;  // degrees per second back to the middle once let go
    float tiltDeadZone = 0.05f;        // g of tilt that do not steer
    float tiltFullLock = 0.45f;        // g of tilt for full steering
    // Keys and buttons: a press takes buttonSteerStart of the lock allowed at the speed at once, so even
    // a short tap is a correction that shows; held, the steering grows at this rate (per second), so a
    // held key builds into a turn; let go, it straightens within a few frames, so the turn stops when
    // the key is let go instead of running on.
    float buttonSteerStart = 0.2f;
    float buttonSteerPerSecond = 2.0f;
    float buttonReturnPerSecond = 20;
    // Less lock at speed for the player's own steering (keys, buttons, the on-screen wheel, tilt): full
    // lock up to this speed, then falling with the square of the speed, which keeps a held key's turn near
    // the same sideways pull (about 2.6 m/s^2 for this truck, which a load on the bed rides through) as
    // the truck goes faster. A gamepad's stick and scripted input steer as they ask.
    float fullLockBelowSpeed = 4.6f;  // m/s
    float reverseBelowSpeed = 0.5f;    // m/s: slower than this, the brake pedal and the down key reverse
};

class InputMapper {
  public:
    explicit InputMapper(const MapperTuning& tuning = {}) : tuning_(tuning) {}

    // Once a frame, with the frame's time in seconds and the truck's forward speed (m/s, negative backwards).
    eng::DriveCommand update(const PlayerControls& controls, SteeringScheme scheme, float forwardSpeed, float dt);

    // The on-screen wheel's angle in degrees, positive clockwise, for drawing it.
    float wheelAngle() const { return wheelAngle_; }
    const MapperTuning& tuning() const { return tuning_; }

    // The share of the full lock the player's own steering may ask for at this forward speed (0..1].
    float lockAt(float forwardSpeed) const;

  private:
    MapperTuning tuning_;
    float wheelAngle_ = 0;
    float buttonSteer_ = 0;
    float keySteer_ = 0;
};

}  // namespace vehicle
