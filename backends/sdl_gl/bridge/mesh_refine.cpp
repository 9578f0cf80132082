/*
 * Cuts meshes made of a few huge triangles into smaller ones. needsRefining is the gate, and
 * refined then picks one depth for the whole mesh and hands its triangles to the recursive cut.
 * The recursion appends its finished triangles straight to the output mesh, three fresh vertices
 * apiece, so the result shares no vertices even where the source did. Bounds are recomputed once
 * at the end.
 */
#include "backends/sdl_gl/bridge/mesh_refine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sdlgl {

namespace {

constexpr std::size_t kFewTriangles = 256;
constexpr std::size_t kBudget = 16384;

float longestEdge(const eng::MeshData& m) {
    float longest = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const eng::Vec3& a = m.vertices[m.indices[t]].position;
        const eng::Vec3& b = m.vertices[m.indices[t + 1]].position;
        const eng::Vec3& c = m.vertices[m.indices[t + 2]].position;
        longest = std::max({longest, (b - a).length(), (c - b).length(), (a - c).length()});
    }
    return longest;
}

eng::MeshVertex mid(const eng::MeshVertex& a, const eng::MeshVertex& b) {
    eng::MeshVertex v;
    v.position = (a.position + b.position) * 0.5f;
    v.normal = (a.normal + b.normal).normalized();
    // When opposite normals cancel and no unit vector comes out, a's normal stands in.
    if (v.normal.length() < 0.5f) v.normal = a.normal;
    v.uv = {(a.uv.x + b.uv.x) * 0.5f, (a.uv.y + b.uv.y) * 0.5f};
    // The sum is done in int, so 255 + 255 does not wrap; halves round up, as in 10 and 13 giving
    // 12.
    auto avg = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x + y + 1) / 2); };
    v.colour = {avg(a.colour.r, b.colour.r), avg(a.colour.g, b.colour.g), avg(a.colour.b, b.colour.b),
                avg(a.colour.a, b.colour.a)};
    return v;
}

void cut(const eng::MeshVertex& a, const eng::MeshVertex& b, const eng::MeshVertex& c, int depth, eng::MeshData& out) {
    if (depth == 0) {
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), {a, b, c});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
        return;
    }
    const eng::MeshVertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    // The same winding as the parent in all four.
    cut(a, ab, ca, depth - 1, out);
    cut(ab, b, bc, depth - 1, out);
    cut(ca, bc, c, depth - 1, out);
    cut(ab, bc, ca, depth - 1, out);
}

}  // namespace

bool needsRefining(const eng::MeshData& m, float maxEdge) {
    return m.triangleCount() > 0 && m.triangleCount() <= kFewTriangles && m.indicesValid() && longestEdge(m) > maxEdge;
}

eng::MeshData refined(const eng::MeshData& m, float maxEdge) {
    if (!m.indicesValid() || m.triangleCount() == 0 || maxEdge <= 0) return m;
    int depth = 0;
    // A level halves every edge: 100 against a limit of 12 goes 50, 25, 12.5, 6.25, so depth 4.
    // The budget then lowers it: 256 triangles may go to depth 3 (16384), not 4.
    for (float e = longestEdge(m); e > maxEdge && depth < 8; e *= 0.5f) ++depth;
    while (depth > 0 && m.triangleCount() * (std::size_t{1} << (2 * depth)) > kBudget) --depth;
    if (depth == 0) return m;
    eng::MeshData out;
    // 4^depth triangles come from one, with three vertices apiece.
    out.vertices.reserve(m.triangleCount() * 3 * (std::size_t{1} << (2 * depth)));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        cut(m.vertices[m.indices[t]], m.vertices[m.indices[t + 1]], m.vertices[m.indices[t + 2]], depth, out);
    out.recomputeBounds();
    return out;
}

}  // namespace sdlgl
