#pragma once
// What a body is made of: its shapes, each at a local pose, and its kind, mass and surface.
// A body's shapes together are one collider: they move together and are reported as one body.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/physics/types.hpp"

namespace eng::phys {

struct BoxShape {
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
};

struct SphereShape {
    float radius = 0.5f;
};

// Along the local y axis. `height` runs from end to end, caps included, so it is at least 2 * radius.
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;
};

// Along the local y axis.
struct CylinderShape {
    float radius = 0.5f;
    float height = 1.0f;
};

// The convex hull of at least four points. Its surface lies a small collision margin outside the points.
struct ConvexHullShape {
    std::vector<Vec3> points;
};

// Triangles as index triples into `vertices`. Concave, so for static, kinematic and trigger bodies only.
struct TriangleMeshShape {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
};

// A grid of heights over the local x-z plane: `columns` points along x and `rows` along z, `spacing` apart,
// heights[row * columns + column] above the local origin; point (0, 0) lies at the local origin. Static,
// kinematic and trigger bodies only.
struct HeightFieldShape {
    int columns = 0;
    int rows = 0;
    float spacing = 1.0f;
    std::vector<float> heights;
};

using ShapeGeometry = std::variant<BoxShape, SphereShape, CapsuleShape, CylinderShape, ConvexHullShape,
                                   TriangleMeshShape, HeightFieldShape>;

struct ShapeDef {
    ShapeGeometry geometry;
    Pose local;  // where the shape sits in the body's own frame
};

struct BodyDef {
    BodyKind kind = BodyKind::Static;
    std::vector<ShapeDef> shapes;
    Pose pose;              // the body's frame in the world
    std::uint64_t key = 0;  // the caller's, handed back in events and ray hits

    // Dynamic bodies only.
    float mass = 1.0f;
    // In the body's frame. Unset: the volume-weighted centre of the shapes. Poses and setPose always speak of
    // the body's frame, wherever its centre of mass lies; velocities are those of the centre of mass.
    std::optional<Vec3> centerOfMass;
    Vec3 linearVelocity;
    Vec3 angularVelocity;          // radians per second, world axes
    float linearDamping = 0.0f;    // 0..1
    float angularDamping = 0.05f;  // 0..1
    // A dynamic body at rest for a while stops being simulated until something touches it. Bodies that are
    // driven by forces the world does not see (a vehicle) must not sleep.
    bool allowSleep = true;

    // The surface of every shape of the body. Two touching bodies use the product of their frictions.
    float friction = 0.5f;
    float restitution = 0.0f;  // 0..1

    // A body created disabled is outside the world until enabled.
    bool enabled = true;
};

// Empty when the definition can be built; otherwise one line naming what is wrong, e.g.
// "shape 2 (box): half extents must be positive and finite".
std::string validate(const BodyDef& def);

// The name of a shape's kind as validate() writes it: "box", "sphere", "capsule", ...
const char* shapeName(const ShapeGeometry& geometry);

}  // namespace eng::phys
