/*
 * Each public operation passes apply one fixed row of five flags, so the buttons and the
 * controller's steering switches change together.
 */
#include "game/level/control_main.hpp"

#include "packages/vehicle/truck_controller.hpp"

void ControlMain::steer() {
    apply(false, false, true, true, false);
}

void ControlMain::Tilt() {
    apply(true, false, false, false, true);
}

// Touch has no switch of its own: it is what remains with both steering switches off.
void ControlMain::touch() {
    apply(false, true, false, false, false);
}

void ControlMain::apply(bool touchShown, bool steerShown, bool tiltShown, bool wheel, bool accelerometer) {
    touchBtn->setActive(touchShown);
    SteerBtn->setActive(steerShown);
    tiltBtn->setActive(tiltShown);
    vehicle::TruckController& c = controller();
    // Both are written every time, which clears the previous scheme's switch.
    c.steeringWheelMode = wheel;
    c.accelerometerSteering = accelerometer;
}

vehicle::TruckController& ControlMain::controller() const {
    if (auto* c = gameObject().getComponent<vehicle::TruckController>()) return *c;
    throw eng::SceneFault("vehicle::TruckController", -1, "no vehicle controller on this object");
}
