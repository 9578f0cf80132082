#pragma once
// Loose cargo for the truck's bed: separate dynamic bodies, never shapes of the truck, held on by friction
// alone. With the bed's friction they stay on through ordinary driving (up to about 0.6 g of cornering,
// braking into the cab's back wall) and slide off in a hard swerve or a crash.
#include <cstdint>

#include "engine/physics/body_def.hpp"

namespace vehicle {

struct CargoDesign {
    eng::Vec3 halfExtents{0.45f, 0.45f, 0.45f};
    float mass = 60;        // kg
    float friction = 1.0f;  // times the bed's 0.6: a grip of 0.6
};

// A crate of the given size whose centre is at `pose`. To stand one on the bed: Truck::bedPose(x, z,
// design.halfExtents.y).
eng::phys::BodyDef cargoBody(const CargoDesign& design, const eng::phys::Pose& pose, std::uint64_t key);

}  // namespace vehicle
