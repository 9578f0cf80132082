#pragma once
// The three trucks: boxes and cylinders with a flat cargo bed, told apart at a glance by the cab colour and
// the cab's shape. Forward is +z, up is +y; the origin is on the ground under the middle of the truck.
// Wheels are a mesh of their own, so the vehicle can spin and steer them.
#include <array>

#include "engine/core/math.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

enum class TruckLook : int {
    Red = 0,     // a flat-nosed cab over the engine
    Yellow = 1,  // a long bonnet in front of the cab, chrome stacks
    Blue = 2,    // a sloped, faired cab with side skirts
};
constexpr int kTruckLookCount = 3;

struct TruckLayout {
    // Wheel centres: front left, front right, rear left, rear right (left is +x).
    std::array<eng::Vec3, 4> wheels;
    float wheelRadius = 0;
    float wheelWidth = 0;
    // The cargo bed's top surface: its centre and its size on x and z.
    eng::Vec3 bedCentre;
    eng::Vec2 bedSize;
    // The body without wheels, as a box: centre and half extents (for the chassis collider).
    eng::Vec3 bodyCentre;
    eng::Vec3 bodyHalfExtents;
};

TruckLayout truckLayout(TruckLook look);
eng::MeshData truckBody(TruckLook look);
// One wheel, its axle along x, the hub cap on the +x side; mirror it (turn it half round y) for the other side.
eng::MeshData truckWheel();

}  // namespace art
