#include "packages/vehicle/input_mapper.hpp"

namespace vehicle {
namespace {

// Moves `value` towards `target` by at most `step`.
float approach(float value, float target, float step) {
    return value + std::clamp(target - value, -step, step);
}

float finiteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// A digital left/right pair as a steering value: a fresh press takes a small share at once (a tap is felt
// straight away), then it ramps while held, and it straightens faster when let go.
float ramp(float current, bool left, bool right, float start, float steerRate, float returnRate, float dt) {
    const float target = static_cast<float>(right) - static_cast<float>(left);
    // Straightening stops in the middle: turning the other way starts afresh from there.
    if (target == 0 || target * current < 0) return approach(current, 0, returnRate * dt);
    if (std::fabs(current) < start && dt > 0) current = target * start;
    return approach(current, target, steerRate * dt);
}

}  // namespace

float InputMapper::lockAt(float forwardSpeed) const {
    const float v = std::fabs(finiteOr0(forwardSpeed));
    const float full = tuning_.fullLockBelowSpeed;
    if (!(full > 0) || v <= full) return 1;
    return (full / v) * (full / v);
}

eng::DriveCommand InputMapper::update(const PlayerControls& c, SteeringScheme scheme, float forwardSpeed, float dt) {
    dt = std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    const MapperTuning& t = tuning_;

    // The on-screen wheel follows the finger while held in its scheme and springs back otherwise.
    const float lock = t.wheelLockDegrees;
    if (scheme == SteeringScheme::Wheel && c.wheelHeld)
        wheelAngle_ = std::clamp(finiteOr0(c.wheelDragAngle), -lock, lock);
    else
        wheelAngle_ = approach(wheelAngle_, 0, t.wheelReturnPerSecond * dt);

    buttonSteer_ = scheme == SteeringScheme::Touch ? ramp(buttonSteer_, c.leftButton, c.rightButton, t.buttonSteerStart,
                                                          t.buttonSteerPerSecond, t.buttonReturnPerSecond, dt)
                                                   : approach(buttonSteer_, 0, t.buttonReturnPerSecond * dt);
    const bool keyUp = c.player.up || c.scripted.up, keyDown = c.player.down || c.scripted.down;
    const bool keyLeft = c.player.left || c.scripted.left, keyRight = c.player.right || c.scripted.right;
    keySteer_ = ramp(keySteer_, keyLeft, keyRight, t.buttonSteerStart, t.buttonSteerPerSecond, t.buttonReturnPerSecond, dt);

    float steer = keySteer_;
    switch (scheme) {
        case SteeringScheme::Wheel:
            steer += wheelAngle_ / lock;
            break;
        case SteeringScheme::Tilt: {
            const float x = finiteOr0(c.accelerometerX);
            const float past = std::fabs(x) - t.tiltDeadZone;
            if (past > 0) steer += std::copysign(std::min(past / (t.tiltFullLock - t.tiltDeadZone), 1.0f), x);
            break;
        }
        case SteeringScheme::Touch:
            steer += buttonSteer_;
            break;
    }
    steer = std::clamp(steer, -1.0f, 1.0f) * lockAt(forwardSpeed);

    // Pedals and keys: the brake stops a truck that rolls forward and reverses one that does not.
    float throttle = 0, brake = 0;
    const bool gas = c.gasPedal || keyUp;
    const bool back = c.brakePedal || keyDown;
    if (gas) throttle += 1;
    if (back) {
        if (forwardSpeed > t.reverseBelowSpeed)
            brake = 1;
        else
            throttle -= 1;
    }

    const eng::DriveCommand pad = c.player.clamped(), script = c.scripted.clamped();
    eng::DriveCommand out;
    out.throttle = throttle + pad.throttle + script.throttle;
    out.brake = std::max({brake, pad.brake, script.brake});
    out.steer = steer + pad.steer + script.steer;
    return out.clamped();
}

}  // namespace vehicle
