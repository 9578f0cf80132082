#include "packages/vehicle/cargo.hpp"

namespace vehicle {

eng::phys::BodyDef cargoBody(const CargoSpec& spec, const eng::phys::Pose& pose, std::uint64_t key) {
    eng::phys::BodyDef d;
    d.kind = eng::phys::BodyKind::Dynamic;
    d.shapes = {{eng::phys::BoxShape{spec.halfExtents}, {}}};
    d.pose = pose;
    d.key = key;
    d.mass = spec.mass;
    d.friction = spec.friction;
    d.angularDamping = 0.1f;
    return d;
}

}  // namespace vehicle
