#pragma once
// The vehicle controller on the truck object, as the game's scripts see it: two steering switches.
// With the wheel switch on, the on-screen wheel steers; with the accelerometer switch on, tilting steers;
// with both off, the left and right buttons steer. If both are on, the wheel wins. The on-screen pedals,
// the keyboard, a gamepad, a scenario's drive line and the autopilot drive whatever the scheme.
//
// It puts the truck's raycast vehicle into the physics world when the object is shown (the body is the
// object's: its contacts reach the object's scripts, and writing the object's pose moves it), and feeds it
// the frame's controls once a frame.
#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "packages/vehicle/truck.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace vehicle {

class TruckController : public eng::Component {
public:
    bool steeringWheelMode = false;
    bool accelerometerSteering = false;

    // On-screen controls, set in the scene (each may be missing: then it does nothing).
    eng::Ref<eng::Button> gasPedal{"gasPedal"}, brakePedal{"brakePedal"};
    eng::Ref<eng::Button> leftButton{"leftButton"}, rightButton{"rightButton"};
    eng::Ref<eng::UiRect> steeringWheel{"steeringWheel"};  // dragging on it turns it
    eng::RefArray<eng::GameObject> wheels{"wheels"};        // drawn wheels, posed from the vehicle

    TruckDesign design = standardTruck();

    // The body shown decides the colliders: its boxes and its bed take the place of the design's. Once the
    // truck is in the world, a change rebuilds it where it stands, keeping its motion and its input.
    void useBody(std::vector<eng::phys::ShapeDef> shapes, std::vector<std::string> shapeNames, BedDesign bed);

    Truck* truck() const { return truck_.get(); }
    const VehicleController& controller() const { return controller_; }
    SteeringScheme scheme() const { return schemeFor(steeringWheelMode, accelerometerSteering); }
    // Forward speed in m/s (negative backwards).
    float speed() const { return truck_ ? truck_->forwardSpeed() : 0.0f; }
    // The on-screen wheel's angle in degrees, positive clockwise, for drawing it.
    float wheelAngle() const { return controller_.wheelAngle(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

private:
    void readControls();
    void poseWheels();
    void makeTruck();

    std::unique_ptr<Truck> truck_;
    VehicleController controller_;
    bool dragging_ = false;
    int dragPointer_ = 0;  // the pointer that drags the wheel
    float dragLast_ = 0;  // the pointer's angle about the wheel's centre at the last frame
};

}  // namespace vehicle
