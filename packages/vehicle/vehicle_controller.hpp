#pragma once
// The vehicle controller: what the game's scripts see of the truck's driving. It holds the two steering
// switches the steering-scheme buttons flip, the player's controls, and turns them into the truck's input
// once a frame.
//
// The switches are plain fields, read at every update: setting them changes the scheme from the next update
// on. With both on the steering wheel wins. Tests, scenarios and the autopilot drive through
// controls.scripted (or set the truck's input directly).
#include "packages/vehicle/input_mapper.hpp"
#include "packages/vehicle/truck.hpp"

namespace vehicle {

class VehicleController {
  public:
    explicit VehicleController(Truck* truck = nullptr, const MapperTuning& tuning = {})
        : truck_(truck), mapper_(tuning) {}

    bool steeringWheelMode = false;
    bool accelerometerSteering = false;
    PlayerControls controls;

    SteeringScheme scheme() const { return schemeFor(steeringWheelMode, accelerometerSteering); }

    // Once a frame, between physics steps: maps the controls for the scheme in force and hands the result to
    // the truck, which drives on it until the next update. dt is the frame's time in seconds.
    void update(float dt);

    // The input handed to the truck by the last update.
    const eng::DriveCommand& driveInput() const { return input_; }
    // The on-screen wheel's angle in degrees, positive clockwise.
    float wheelAngle() const { return mapper_.wheelAngle(); }

    Truck* truck() const { return truck_; }
    void setTruck(Truck* truck) { truck_ = truck; }
    // The truck's forward speed in m/s (0 without a truck).
    float speed() const { return truck_ ? truck_->forwardSpeed() : 0.0f; }

  private:
    Truck* truck_;
    InputMapper mapper_;
    eng::DriveCommand input_;
};

}  // namespace vehicle
