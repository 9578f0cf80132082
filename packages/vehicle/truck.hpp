#pragma once
// The truck: one dynamic body (chassis, cab and bed) on a raycast vehicle with suspension, driven by a
// drive command (its pedals and steering) on every physics step.
//
// Contract
// - The truck adds an action to the world's Bullet step: each step it casts one ray per wheel (against static
//   and kinematic bodies only, never its own body or the cargo), works the suspension, tyres, engine, brakes,
//   air drag and rolling resistance. It reads the input last set; set it between steps.
// - Its body is an ordinary body of the world: setPose moves it at once keeping its velocity (a lane change),
//   setEnabled(false) takes it out (it is then not driven either), its events carry the truck's key.
// - Cargo is never part of the truck: loose dynamic bodies on the bed (see cargo.hpp) that ride on friction.
// - A Truck must be destroyed before its World; it destroys its body with it.
// - The truck's frame is that of TruckDesign: +z forward, +y up, +x to the driver's left.
#include <cstdint>
#include <memory>

#include "engine/physics/world.hpp"
#include "engine/input/drive_command.hpp"
#include "packages/vehicle/truck_design.hpp"

class btRaycastVehicle;

namespace vehicle {

class Truck {
  public:
    Truck(eng::phys::World& world, TruckDesign design, const eng::phys::Pose& pose, std::uint64_t key);
    ~Truck();
    Truck(const Truck&) = delete;
    Truck& operator=(const Truck&) = delete;

    eng::phys::BodyId body() const { return body_; }
    const TruckDesign& design() const { return design_; }

    // Held until changed; clamped into range. The truck reads the pedals and the steering (the keys are the
    // input mapper's to ease in).
    void setInput(const eng::DriveCommand& input) { input_ = input.clamped(); }
    const eng::DriveCommand& input() const { return input_; }

    eng::phys::Pose pose() const;
    eng::Vec3 forward() const;
    // Along the truck's heading, in m/s: negative when it rolls backwards.
    float forwardSpeed() const;
    // Over the road, in m/s, in any direction (a sideways skid counts); the bounce of the springs does not.
    float speed() const;
    // Of the steered wheels now, in degrees: positive to the right.
    float steeringDegrees() const;

    int wheelCount() const;
    // A wheel's centre and orientation for drawing: its axle along the pose's local x, turned by the steering
    // and by how far the wheel has rolled.
    eng::phys::Pose wheelPose(int wheel) const;
    // That pose's centre alone, for a caller that needs no orientation.
    eng::Vec3 wheelCentre(int wheel) const;
    bool wheelOnGround(int wheel) const;

    // A pose on the bed's top face, for placing cargo: x across the bed (+ to the left), z along it
    // (+ forward), from the bed's centre, raised by `lift`; turned as the truck is.
    eng::phys::Pose bedPose(float x, float z, float lift = 0) const;

  private:
    class Drive;
    class Raycaster;
    void stepDrive(float dt);

    eng::phys::World& world_;
    TruckDesign design_;
    eng::phys::BodyId body_;
    eng::DriveCommand input_;
    float steering_ = 0;  // radians, Bullet's sense: positive to the left
    int drivenWheels_ = 0;
    int brakedWheels_ = 0;
    std::unique_ptr<Raycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::unique_ptr<Drive> drive_;
};

}  // namespace vehicle
