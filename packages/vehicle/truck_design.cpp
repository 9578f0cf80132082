#include "packages/vehicle/truck_design.hpp"

namespace vehicle {

TruckDesign standardTruck() {
    using eng::phys::BoxShape;
    using eng::phys::Pose;
    TruckDesign s;
    auto at = [](float x, float y, float z) { return Pose{{x, y, z}, eng::Quat::identity()}; };
    // Every box keeps within each of the three drawn trucks (3.4 m each way from the middle), so what
    // touches a hazard is what the player sees there.
    s.shapes = {
        {BoxShape{{1.05f, 0.2f, 3.4f}}, at(0, 0.85f, 0)},      // frame, 0.65..1.05 above the road
        {BoxShape{{1.15f, 0.85f, 0.75f}}, at(0, 1.9f, 2.65f)},  // cab, whose back wall holds the load
        {BoxShape{{1.2f, 0.1f, 2.65f}}, at(0, 1.15f, -0.75f)},  // bed, flat, open at the sides and back
    };
    s.shapeNames = {"frame", "cab", "bed"};
    s.bed = {{0, 1.25f, -0.75f}, 1.2f, 2.65f};
    s.centerOfMass = {0, 0.8f, 0};
    // The mounts sit at the height that leaves the origin on the road once the springs have settled.
    const float y = 0.85f;
    s.wheels = {
        {{1.0f, y, 2.5f}, true, false},   {{-1.0f, y, 2.5f}, true, false}, {{1.0f, y, -1.4f}, false, true},
        {{-1.0f, y, -1.4f}, false, true}, {{1.0f, y, -2.7f}, false, true}, {{-1.0f, y, -2.7f}, false, true},
    };
    return s;
}

}  // namespace vehicle
