/*
 * Checks a body definition and returns the first problem found as text, or an empty string when it
 * passes. validate goes through the body's own values, then takes the shapes in order: the local
 * pose first, then the geometry through ShapeChecker. The helpers share the empty-means-good
 * convention, and validate puts the place of the problem in front of their text.
 */
#include "engine/physics/body_def.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace eng::phys {
namespace {

bool finite(float f) {
    return std::isfinite(f);
}
bool finite(const Vec3& v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}
// NaN and infinity fail here along with zero and negative values.
bool positive(float f) {
    return finite(f) && f > 0;
}

// A rotation must be finite and not the zero quaternion; any other length is normalised when it is used.
std::string checkPose(const Pose& p) {
    const Quat& q = p.rotation;
    if (!finite(p.position)) return "position is not finite";
    if (!finite(q.x) || !finite(q.y) || !finite(q.z) || !finite(q.w)) return "rotation is not finite";
    // This compares the squared length, so a quaternion shorter than about 1e-6 counts as zero;
    // normalising it would divide by almost nothing.
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w < 1e-12f) return "rotation is the zero quaternion";
    return {};
}

// Visitor for std::visit: it must accept every alternative of ShapeGeometry or the visit in
// validate does not compile. kind is the whole body's kind, needed because some shapes are refused
// on dynamic bodies.
struct ShapeChecker {
    BodyKind kind;

    std::string operator()(const BoxShape& s) const {
        if (!positive(s.halfExtents.x) || !positive(s.halfExtents.y) || !positive(s.halfExtents.z))
            return "half extents must be positive and finite";
        return {};
    }
    std::string operator()(const SphereShape& s) const {
        return positive(s.radius) ? std::string() : "radius must be positive and finite";
    }
    std::string operator()(const CapsuleShape& s) const {
        if (!positive(s.radius)) return "radius must be positive and finite";
        // Equality passes: a radius of 0.5 accepts height 1 and rejects 0.9.
        if (!finite(s.height) || s.height < 2 * s.radius)
            return fmt::format("height {} must be at least twice the radius {}", s.height, s.radius);
        return {};
    }
    std::string operator()(const CylinderShape& s) const {
        if (!positive(s.radius)) return "radius must be positive and finite";
        if (!positive(s.height)) return "height must be positive and finite";
        return {};
    }
    std::string operator()(const ConvexHullShape& s) const {
        // Four points are the fewest that can enclose a volume.
        if (s.points.size() < 4) return fmt::format("needs at least 4 points, has {}", s.points.size());
        for (std::size_t i = 0; i < s.points.size(); ++i)
            if (!finite(s.points[i])) return fmt::format("point {} is not finite", i);
        return {};
    }
    std::string operator()(const TriangleMeshShape& s) const {
        if (kind == BodyKind::Dynamic) return "a triangle mesh cannot be dynamic; use a convex hull";
        // Empty needs its own test, since 0 % 3 is 0 and would pass as whole triangles.
        if (s.indices.empty() || s.indices.size() % 3 != 0)
            return fmt::format("index count {} is not a positive multiple of 3", s.indices.size());
        // Both counts must fit in an int.
        if (s.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            s.indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return "too many vertices or indices";
        for (std::size_t i = 0; i < s.vertices.size(); ++i)
            if (!finite(s.vertices[i])) return fmt::format("vertex {} is not finite", i);
        // Valid indices run from 0 to the vertex count minus one: with 8 vertices, 7 passes and 8
        // is reported.
        for (std::size_t i = 0; i < s.indices.size(); ++i)
            if (s.indices[i] >= s.vertices.size())
                return fmt::format("index {} is {}, beyond the {} vertices", i, s.indices[i],
                                   s.vertices.size());
        return {};
    }
    std::string operator()(const HeightFieldShape& s) const {
        if (kind == BodyKind::Dynamic) return "a height field cannot be dynamic";
        if (s.columns < 2 || s.rows < 2)
            return fmt::format("needs at least 2 x 2 points, has {} x {}", s.columns, s.rows);
        if (!positive(s.spacing)) return "spacing must be positive and finite";
        // Both counts are at least 2 by now, so the casts keep their values, and the product is
        // taken in size_t. A 4 x 3 field needs exactly 12 heights.
        const auto expected = static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows);
        if (s.heights.size() != expected)
            return fmt::format("has {} heights, {} x {} needs {}", s.heights.size(), s.columns, s.rows,
                               expected);
        for (std::size_t i = 0; i < s.heights.size(); ++i)
            if (!finite(s.heights[i])) return fmt::format("height {} is not finite", i);
        return {};
    }
};

}  // namespace

const char* shapeName(const ShapeGeometry& geometry) {
    // Indexed by the variant's alternative number, so the names must stay in the order in which
    // ShapeGeometry lists its types.
    static constexpr const char* kNames[] = {"box",         "sphere",        "capsule",     "cylinder",
                                             "convex hull", "triangle mesh", "height field"};
    return kNames[geometry.index()];
}

std::string validate(const BodyDef& def) {
    if (def.shapes.empty()) return "has no shapes";
    if (auto p = checkPose(def.pose); !p.empty()) return "pose: " + p;
    // Mass, centre of mass and velocities are checked for dynamic bodies only; other kinds pass
    // whatever these fields hold. An unset centre of mass is accepted.
    if (def.kind == BodyKind::Dynamic) {
        if (!positive(def.mass)) return fmt::format("mass {} must be positive and finite", def.mass);
        if (def.centerOfMass && !finite(*def.centerOfMass)) return "centre of mass is not finite";
        if (!finite(def.linearVelocity) || !finite(def.angularVelocity)) return "velocity is not finite";
    }
    // The finite test is needed beside the range: NaN compares false with both bounds and would
    // slip through.
    if (!finite(def.linearDamping) || def.linearDamping < 0 || def.linearDamping > 1)
        return "linear damping must lie in 0..1";
    if (!finite(def.angularDamping) || def.angularDamping < 0 || def.angularDamping > 1)
        return "angular damping must lie in 0..1";
    if (!finite(def.friction) || def.friction < 0) return "friction must be finite and not negative";
    if (!finite(def.restitution) || def.restitution < 0 || def.restitution > 1)
        return "restitution must lie in 0..1";
    for (std::size_t i = 0; i < def.shapes.size(); ++i) {
        const ShapeDef& s = def.shapes[i];
        std::string problem = checkPose(s.local);
        if (!problem.empty()) problem = "local pose: " + problem;
        // The geometry is looked at only when the local pose passed, so a shape reports one
        // problem. A second shape that is a sphere of radius 0 gives "shape 1 (sphere): radius
        // must be positive and finite".
        if (problem.empty()) problem = std::visit(ShapeChecker{def.kind}, s.geometry);
        if (!problem.empty()) return fmt::format("shape {} ({}): {}", i, shapeName(s.geometry), problem);
    }
    return {};
}

}  // namespace eng::phys
