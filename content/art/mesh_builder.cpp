/*
 * Collects triangles into one mesh, with the current transform, colour and texture rectangle
 * applied as each vertex is added. Shapes are worked out in local space and pass through vertex
 * and tri, so changing the current state affects only later parts. append is the exception: it
 * copies finished vertices, combining their transform and colour with the current ones but leaving
 * their texture coordinates alone. build hands the mesh over and leaves the builder empty, ready
 * for another.
 */
#include "content/art/mesh_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace art {

using eng::Rgba8;
using eng::Vec2;
using eng::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Adding 0.5 before the cast cuts off the fraction rounds to the nearest value. The clamp matters
// because converting an out-of-range float to a byte is undefined.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }
}  // namespace

Rgba8 rgb(int r, int g, int b, int a) {
    auto c = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return {c(r), c(g), c(b), c(a)};
}

Rgba8 shade(Rgba8 c, float f) {
    return {toByte(c.r * f), toByte(c.g * f), toByte(c.b * f), c.a};
}

void perpendicularFrame(const Vec3& axis, Vec3& u, Vec3& v) {
    const Vec3 a = axis.normalized();
    // The helper must not be nearly parallel to the axis, or the cross product would vanish.
    // Within about 26 degrees of vertical the x axis takes over from y. For an axis of +y this
    // gives u = +z and v = +x.
    const Vec3 helper = std::fabs(a.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    u = helper.cross(a).normalized();
    // Needs no normalising: a and u are unit length and perpendicular.
    v = a.cross(u);
}

// The returned index refers to the mesh being built and is meaningless after build.
std::uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv) {
    eng::MeshVertex v;
    v.position = xf_.point(p);
    v.normal = xf_.normal(n);
    v.uv = uv;
    v.colour = colour_;
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Vec3 n = (b - a).cross(c - a);
    // When a, b and c lie on a line, as when two of them coincide, the other half of the quad
    // supplies the normal. This lets callers collapse one edge.
    if (n.length() < 1e-12f) n = (c - a).cross(d - a);
    n = n.normalized();
    // All four corners are new vertices with the same normal, so neighbouring quads never blend
    // their shading.
    const std::uint32_t i0 = vertex(a, n, uv_.map(0, 0));
    const std::uint32_t i1 = vertex(b, n, uv_.map(1, 0));
    const std::uint32_t i2 = vertex(c, n, uv_.map(1, 1));
    const std::uint32_t i3 = vertex(d, n, uv_.map(0, 1));
    tri(i0, i1, i2);
    tri(i0, i2, i3);
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = (b - a).cross(c - a).normalized();
    // The order in which C++ evaluates these three calls is unspecified, so the vertices may be
    // stored in any order. The winding still holds, since each call returns its own index.
    tri(vertex(a, n, uv_.map(0, 0)), vertex(b, n, uv_.map(1, 0)), vertex(c, n, uv_.map(0.5f, 1)));
}

void MeshBuilder::box(Vec3 c, Vec3 s, eng::Quat rot) {
    const Vec3 h = s * 0.5f;
    // Takes corner signs of -1 or 1, scales them to the half size and rotates them before adding
    // the centre, so the box turns about its middle.
    auto P = [&](float x, float y, float z) { return c + rot * Vec3{x * h.x, y * h.y, z * h.z}; };
    quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));      // +z
    quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));  // -z
    quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));      // +x
    quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));  // -x
    quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1));      // +y
    quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));  // -y
}

void MeshBuilder::taperedBox(Vec3 c, Vec3 s, float tx, float tzf, float tzb) {
    const Vec3 h = s * 0.5f;
    // On x, tx is the share of the whole width lost, half from each side: width 2 with tx = 0.2
    // leaves 1.6 on top. On z, each taper is a share of the full length cut from its own end, so
    // the two must not add up to more than 1 or the top turns over.
    const float xt = h.x * (1 - tx);
    const float zf = h.z - s.z * tzf;
    const float zb = -h.z + s.z * tzb;
    const Vec3 b0 = c + Vec3{-h.x, -h.y, h.z}, b1 = c + Vec3{h.x, -h.y, h.z};
    const Vec3 b2 = c + Vec3{h.x, -h.y, -h.z}, b3 = c + Vec3{-h.x, -h.y, -h.z};
    const Vec3 t0 = c + Vec3{-xt, h.y, zf}, t1 = c + Vec3{xt, h.y, zf};
    const Vec3 t2 = c + Vec3{xt, h.y, zb}, t3 = c + Vec3{-xt, h.y, zb};
    quad(b0, b1, t1, t0);  // front (+z)
    quad(b2, b3, t3, t2);  // back
    quad(b1, b2, t2, t1);  // +x
    quad(b3, b0, t0, t3);  // -x
    quad(t0, t1, t2, t3);  // top
    quad(b3, b2, b1, b0);  // bottom
}

void MeshBuilder::frustum(Vec3 base, Vec3 axis, float r0, float r1, float length, int segments, bool smooth,
                          bool capBase, bool capTop, float phase) {
    segments = std::max(segments, 3);
    const Vec3 a = axis.normalized();
    Vec3 u, v;
    perpendicularFrame(a, u, v);
    const Vec3 top = base + a * length;
    auto ring = [&](int i, float r, const Vec3& centre) {
        const float t = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        return centre + (u * std::cos(t) + v * std::sin(t)) * r;
    };
    auto radial = [&](float t) { return u * std::cos(t) + v * std::sin(t); };
    // The side normal leans towards the axis by the slope of the side.
    const float slope = length > 0 ? (r0 - r1) / length : 0;
    // Each segment adds its own vertices, so u can run from 0 to 1 around the side without a
    // shared seam vertex.
    for (int i = 0; i < segments; ++i) {
        const float t0 = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = phase + 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float fu0 = static_cast<float>(i) / static_cast<float>(segments);
        const float fu1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 p0 = ring(i, r0, base), p1 = ring(i + 1, r0, base);
        const Vec3 q0 = ring(i, r1, top), q1 = ring(i + 1, r1, top);
        if (smooth) {
            // Adjacent segments compute the same normal at their common edge, which makes the side
            // look round although no vertices are shared. A cone with r0 equal to its length has
            // slope 1, so its normals tilt 45 degrees towards the tip.
            const Vec3 n0 = (radial(t0) + a * slope).normalized();
            const Vec3 n1 = (radial(t1) + a * slope).normalized();
            const std::uint32_t i0 = vertex(p0, n0, uv_.map(fu0, 0));
            const std::uint32_t i1 = vertex(p1, n1, uv_.map(fu1, 0));
            const std::uint32_t i2 = vertex(q1, n1, uv_.map(fu1, 1));
            const std::uint32_t i3 = vertex(q0, n0, uv_.map(fu0, 1));
            tri(i0, i1, i2);
            // On a cone i2 and i3 are the same point, and this triangle would have no area.
            if (r1 > 0) tri(i0, i2, i3);
        } else if (r1 > 0) {
            // quad spreads the whole current rectangle over its face, so the rectangle is narrowed
            // to this segment's slice and restored afterwards. With 8 segments, segment 2 gets u
            // from 0.25 to 0.375 of the original.
            const UvRect saved = uv_;
            uv_ = {saved.map(fu0, 0).x, saved.v0, saved.map(fu1, 0).x, saved.v1};
            quad(p0, p1, q1, q0);
            uv_ = saved;
        } else {
            const Vec3 n = (p1 - p0).cross(q0 - p0).normalized();
            tri(vertex(p0, n, uv_.map(fu0, 0)), vertex(p1, n, uv_.map(fu1, 0)),
                vertex(q0, n, uv_.map((fu0 + fu1) * 0.5f, 1)));
        }
    }
    auto cap = [&](const Vec3& centre, float r, const Vec3& n, bool flip) {
        // A cone may ask for a top cap; with no radius there is nothing to close.
        if (r <= 0) return;
        const std::uint32_t c = vertex(centre, n, uv_.map(0.5f, 0.5f));
        std::vector<std::uint32_t> rim;
        for (int i = 0; i <= segments; ++i) {
            const float t = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            rim.push_back(vertex(centre + radial(t) * r, n,
                                 uv_.map(0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t))));
        }
        // The frame u, v, a is right-handed, so rising angles run counter-clockwise seen from the
        // top. The base is seen from the other side and needs the reverse order.
        for (int i = 0; i < segments; ++i) {
            if (flip)
                tri(c, rim[static_cast<std::size_t>(i + 1)], rim[static_cast<std::size_t>(i)]);
            else
                tri(c, rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>(i + 1)]);
        }
    };
    if (capBase) cap(base, r0, -a, true);
    if (capTop) cap(top, r1, a, false);
}

void MeshBuilder::disc(Vec3 centre, Vec3 normal, float radius, int segments, float phase) {
    segments = std::max(segments, 3);
    const Vec3 n = normal.normalized();
    Vec3 u, v;
    perpendicularFrame(n, u, v);
    const std::uint32_t c = vertex(centre, n, uv_.map(0.5f, 0.5f));
    std::vector<std::uint32_t> rim;
    for (int i = 0; i <= segments; ++i) {
        const float t = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        rim.push_back(vertex(centre + (u * std::cos(t) + v * std::sin(t)) * radius, n,
                             uv_.map(0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t))));
    }
    // One-sided: the winding faces along the normal only.
    for (int i = 0; i < segments; ++i) tri(c, rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>(i + 1)]);
}

void MeshBuilder::blob(Vec3 centre, Vec3 radii, int subdivisions, float jitter, std::uint32_t seed) {
    // Icosahedron, subdivided with shared midpoints so the jitter keeps the surface closed.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    // Twelve corners and twenty faces to start with. Each subdivision turns a face into four, so
    // two rounds give 320 faces.
    std::vector<Vec3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : pts) p = p.normalized();
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
        auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
            // The pair is ordered so that both faces along an edge find the same entry, whichever
            // direction they walk it.
            const auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // Normalising pushes the midpoint out onto the unit sphere, which is what rounds the
            // shape.
            pts.push_back(((pts[a] + pts[b]) * 0.5f).normalized());
            const auto idx = static_cast<std::uint32_t>(pts.size() - 1);
            mid.emplace(key, idx);
            return idx;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const std::uint32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    std::vector<Vec3> placed(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The factor lies between 1 - jitter and 1 + jitter: with jitter 0.2, a hash of 0.75 gives
        // 1.1. It depends only on the point's index and the seed, so the same arguments rebuild
        // the same shape.
        const float j = 1.0f + jitter * (2.0f * hashUnit(static_cast<int>(i), 7, seed) - 1.0f);
        placed[i] = centre + pts[i].mul(radii) * j;
    }
    for (const auto& f : faces) {
        const Vec3 a = placed[f[0]], b = placed[f[1]], c = placed[f[2]];
        const Vec3 n = (b - a).cross(c - a).normalized();
        // Planar projection onto x-y: bounded, seamless, fine for noise textures.
        auto uvOf = [&](std::uint32_t i) { return uv_.map(0.5f + 0.5f * pts[i].x, 0.5f + 0.5f * pts[i].y); };
        tri(vertex(a, n, uvOf(f[0])), vertex(b, n, uvOf(f[1])), vertex(c, n, uvOf(f[2])));
    }
}

void MeshBuilder::append(const eng::MeshData& m, const Xform& t) {
    const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    // t is applied first, then the current transform.
    const Xform full = xf_.then(t);
    for (const eng::MeshVertex& src : m.vertices) {
        eng::MeshVertex v = src;
        v.position = full.point(src.position);
        v.normal = full.normal(src.normal);
        // Multiplies as integers with 255 standing for 1, so white leaves a colour unchanged and
        // 128 times 128 gives 64.
        v.colour = {static_cast<std::uint8_t>(src.colour.r * colour_.r / 255),
                    static_cast<std::uint8_t>(src.colour.g * colour_.g / 255),
                    static_cast<std::uint8_t>(src.colour.b * colour_.b / 255),
                    static_cast<std::uint8_t>(src.colour.a * colour_.a / 255)};
        mesh_.vertices.push_back(v);
    }
    for (std::uint32_t i : m.indices) mesh_.indices.push_back(base + i);
}

eng::MeshData MeshBuilder::build() {
    eng::MeshData out = std::move(mesh_);
    // A moved-from mesh has no guaranteed contents, so it is reset explicitly. Colour, texture
    // rectangle and transform carry over to the next mesh.
    mesh_ = {};
    out.recomputeBounds();
    return out;
}

}  // namespace art
