#pragma once
// Builds low-poly meshes out of boxes, cylinders, cones and lumpy spheres. Parts are placed through a
// current transform and painted with a current vertex colour and texture rectangle, so a model reads as a
// short list of its parts.
#include <cstdint>
#include <vector>

#include "content/art/noise.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh_data.hpp"

namespace art {

struct Xform {
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Vec3 scale{1, 1, 1};

    eng::Vec3 point(const eng::Vec3& p) const { return position + rotation * p.mul(scale); }
    // Normals go through the inverse transpose: divide by the scale, then rotate.
    eng::Vec3 normal(const eng::Vec3& n) const {
        return (rotation * eng::Vec3{n.x / scale.x, n.y / scale.y, n.z / scale.z}).normalized();
    }
    // This transform applied after `inner` (inner's scale must be uniform when this one rotates).
    Xform then(const Xform& inner) const {
        return {point(inner.position), rotation * inner.rotation, scale.mul(inner.scale)};
    }
};

// The part of the texture that a part's 0..1 coordinates land in (an atlas cell).
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    eng::Vec2 map(float u, float v) const { return {u0 + (u1 - u0) * u, v0 + (v1 - v0) * v}; }
};

eng::Rgba8 rgb(int r, int g, int b, int a = 255);
// c scaled by f (0..2), for a lighter or darker shade of the same paint.
eng::Rgba8 shade(eng::Rgba8 c, float f);

class MeshBuilder {
public:
    MeshBuilder& colour(eng::Rgba8 c) {
        colour_ = c;
        return *this;
    }
    MeshBuilder& uv(UvRect r) {
        uv_ = r;
        return *this;
    }
    // Parts added from now on are placed through t (replacing the previous transform).
    MeshBuilder& transform(const Xform& t) {
        xf_ = t;
        return *this;
    }
    const Xform& currentTransform() const { return xf_; }

    // One flat quad, a-b-c-d counter-clockwise seen from its front.
    void quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d);
    void triangle(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c);
    // An axis-aligned box (in the current transform), rotated about its centre by rot.
    void box(eng::Vec3 centre, eng::Vec3 size, eng::Quat rot = {});
    // A box whose top face is narrowed by `taper` (0..1 of the size, on x and z), for cabs and hoods.
    void taperedBox(eng::Vec3 centre, eng::Vec3 size, float taperX, float taperZFront, float taperZBack);
    // A frustum from `base` along `axis` (any length; it is normalised) with radius r0 at the base and r1
    // at the top; r1 = 0 makes a cone. Smooth sides share normals around the ring; caps close the ends.
    void frustum(eng::Vec3 base, eng::Vec3 axis, float r0, float r1, float length, int segments, bool smooth,
                 bool capBase, bool capTop, float phase = 0);
    void cylinder(eng::Vec3 base, eng::Vec3 axis, float radius, float length, int segments, bool smooth,
                  float phase = 0) {
        frustum(base, axis, radius, radius, length, segments, smooth, true, true, phase);
    }
    // A flat-shaded subdivided icosahedron with radii `radii`, each corner pushed in or out by up to
    // `jitter` (a fraction of the radius) so that it reads as a rock or a bush.
    void blob(eng::Vec3 centre, eng::Vec3 radii, int subdivisions, float jitter, std::uint32_t seed);
    // A flat disc (a polygon of `segments` sides) facing `normal`.
    void disc(eng::Vec3 centre, eng::Vec3 normal, float radius, int segments, float phase = 0);
    // Every triangle of m, through t, keeping m's colours multiplied by the current colour.
    void append(const eng::MeshData& m, const Xform& t);

    eng::MeshData build();
    std::size_t vertexCount() const { return mesh_.vertices.size(); }

private:
    std::uint32_t vertex(eng::Vec3 p, eng::Vec3 n, eng::Vec2 uv);
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    eng::MeshData mesh_;
    eng::Rgba8 colour_{255, 255, 255, 255};
    UvRect uv_;
    Xform xf_;
};

// Two unit vectors perpendicular to axis and to each other (a right-handed frame u, v, axis).
void perpendicularFrame(const eng::Vec3& axis, eng::Vec3& u, eng::Vec3& v);

}  // namespace art
