/*
 * Describes one crate as a dynamic body with a single box shape; making the body from it is left
 * to the caller.
 */
#include "packages/vehicle/cargo.hpp"

namespace vehicle {

eng::phys::BodyDef cargoBody(const CargoDesign& design, const eng::phys::Pose& pose, std::uint64_t key) {
    eng::phys::BodyDef d;
    d.kind = eng::phys::BodyKind::Dynamic;
    d.shapes = {{eng::phys::BoxShape{design.halfExtents}, {}}};
    d.pose = pose;
    d.key = key;
    d.mass = design.mass;
    d.friction = design.friction;
    d.angularDamping = 0.1f;
    return d;
}

}  // namespace vehicle
