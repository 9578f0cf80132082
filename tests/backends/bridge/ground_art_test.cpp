// The meshes and maps the bridge makes for the ground: terrain grids, painted splat maps, and big
// simple meshes cut finer for per-vertex light and fog.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "backends/sdl_gl/bridge/mesh_refine.hpp"
#include "backends/sdl_gl/bridge/terrain_art.hpp"

namespace {

// Checks the ground meshes and splat maps against shapes whose answers can be worked out by hand:
// a tilted plane, a wave, a wall and a flat quad. grid samples a height function into the terrain
// data that terrainMesh and paintSplat take, row by row along x, dividing by n - 1 so the last
// sample lies on the far edge (n = 5 over 40 units puts points 10 apart). The refining tests build
// their meshes directly instead. Both kinds of mesh go through faceNormal, which shows from the
// sign of y whether a triangle faces up.
eng::TerrainData grid(int n, eng::Vec3 size, float (*h)(float, float)) {
    eng::TerrainData d;
    d.resolution = n;
    d.size = size;
    d.heights.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            d.heights[static_cast<std::size_t>(j * n + i)] =
                h(size.x * static_cast<float>(i) / static_cast<float>(n - 1), size.z * static_cast<float>(j) / static_cast<float>(n - 1));
    return d;
}

// t is an offset into the index list, not a triangle number, so callers step it by 3. The result
// is left unnormalized: its length is twice the triangle's area, which the refining test uses to
// add up the surface.
eng::Vec3 faceNormal(const eng::MeshData& m, std::size_t t) {
    const eng::Vec3& a = m.vertices[m.indices[t]].position;
    const eng::Vec3& b = m.vertices[m.indices[t + 1]].position;
    const eng::Vec3& c = m.vertices[m.indices[t + 2]].position;
    return (b - a).cross(c - a);
}

TEST(TerrainMesh, LiesOnTheHeightsFacingUp) {
    const eng::TerrainData d = grid(5, {40, 10, 80}, [](float x, float z) { return 0.1f * x + 0.05f * z; });
    const eng::MeshData m = sdlgl::terrainMesh(d);
    // Five points a side make 25 vertices, and the 4 x 4 cells between them make two triangles
    // each, 32 in all.
    ASSERT_EQ(m.vertices.size(), 25u);
    ASSERT_EQ(m.triangleCount(), 32u);
    EXPECT_TRUE(m.indicesValid());
    for (const eng::MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.position.y, d.heightAt(v.position.x, v.position.z), 1e-4);
        EXPECT_NEAR(v.uv.x, v.position.x / 40, 1e-5);
        EXPECT_NEAR(v.uv.y, v.position.z / 80, 1e-5);
        // The plane's own normal everywhere, edges included.
        const eng::Vec3 want = eng::Vec3{-0.1f, 1, -0.05f}.normalized();
        EXPECT_NEAR(v.normal.dot(want), 1, 1e-4);
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) EXPECT_GT(faceNormal(m, t).y, 0) << "counter-clockwise from above";
    EXPECT_EQ(m.bounds.max, (eng::Vec3{40, 0.1f * 40 + 0.05f * 80, 80}));
}

TEST(TerrainMesh, AFineGridIsSampledCoarserWithItsEdgesKept) {
    // 96 points over 950 units lie exactly 10 apart, so a kept point sits on a stored height and
    // the check against heightAt does not depend on how the curve is interpolated.
    const eng::TerrainData d = grid(96, {950, 40, 950}, [](float x, float z) { return std::sin(x * 0.01f) * std::cos(z * 0.01f); });
    const eng::MeshData m = sdlgl::terrainMesh(d, 48);
    // Every second point of 96 (0, 2, ... 94) and the last (95): 49 a side.
    EXPECT_EQ(m.vertices.size(), 49u * 49u);
    // Taking every second point alone would end at sample 94, x = 940, and leave a strip of ground
    // uncovered.
    EXPECT_EQ(m.bounds.min.x, 0);
    EXPECT_EQ(m.bounds.max.x, 950);
    EXPECT_EQ(m.bounds.max.z, 950);
    for (const eng::MeshVertex& v : m.vertices) EXPECT_NEAR(v.position.y, d.heightAt(v.position.x, v.position.z), 1e-4);
}

TEST(TerrainMesh, NothingForAGridThatDoesNotHold) {
    eng::TerrainData d;
    d.resolution = 4;
    d.size = {10, 1, 10};
    d.heights.assign(10, 0);  // 16 needed
    EXPECT_TRUE(sdlgl::terrainMesh(d).vertices.empty());
    EXPECT_TRUE(sdlgl::paintSplat(d).empty());
    // The ten heights are more than a one-point grid needs, so here it is the resolution that must
    // be refused: one point a side spans no cell.
    d.resolution = 1;
    EXPECT_TRUE(sdlgl::terrainMesh(d).vertices.empty());
}

TEST(PaintedSplat, FlatGroundIsTheBaseLayerAndSteepSlopesAreRock) {
    // Flat in the west half, a steep wall to the east.
    const eng::TerrainData d = grid(33, {320, 80, 320}, [](float x, float) { return x < 200 ? 0.0f : (x - 200) * 1.5f; });
    const eng::ImageData s = sdlgl::paintSplat(d, 64);
    ASSERT_EQ(s.width, 64);
    ASSERT_EQ(s.height, 64);
    int flatBase = 0, steepRock = 0;
    for (int y = 0; y < 64; ++y) {
        // A pixel covers 5 units, so column 8 lies near x = 40 on the flat and column 56 near x =
        // 280 on the wall, which climbs 1.5 per unit, about 56 degrees.
        const eng::Rgba8 west = s.at(8, y), east = s.at(56, y);
        if (west.r + west.g >= 250 && west.a < 10) ++flatBase;
        if (east.a > 200) ++steepRock;
        for (int x = 0; x < 64; ++x) {
            const eng::Rgba8 p = s.at(x, y);
            // The tolerance of 4 leaves room for rounding in the four 8-bit weights.
            EXPECT_NEAR(p.r + p.g + p.b + p.a, 255, 4) << "the weights share the ground at " << x << "," << y;
        }
    }
    EXPECT_EQ(flatBase, 64);
    EXPECT_EQ(steepRock, 64);
    EXPECT_EQ(s, sdlgl::paintSplat(d, 64)) << "the same every time";
}

TEST(Refine, ABigQuadIsCutWithoutCracksAndKeepsItsFaces) {
    eng::MeshData q;
    const float h = 160;
    q.vertices = {{{-h, 0, -h}, {0, 1, 0}, {0, 0}, {}},
                  {{h, 0, -h}, {0, 1, 0}, {24, 0}, {}},
                  {{h, 0, h}, {0, 1, 0}, {24, 24}, {}},
                  {{-h, 0, h}, {0, 1, 0}, {0, 24}, {}}};
    // This order makes both triangles face up, so a downward face in the result would come from
    // the cutting.
    q.indices = {0, 2, 1, 0, 3, 2};
    q.recomputeBounds();
    ASSERT_TRUE(sdlgl::needsRefining(q));
    const eng::MeshData r = sdlgl::refined(q);
    EXPECT_GT(r.triangleCount(), 1000u);
    EXPECT_LE(r.triangleCount(), 16384u);
    EXPECT_EQ(r.bounds, q.bounds);
    // Summed in double, since thousands of small areas are added and the total, 102400, is checked
    // to within 1. Together with the upward normals it shows that the pieces neither overlap nor
    // leave holes.
    double area = 0;
    float longest = 0;
    std::map<std::pair<float, float>, int> corners;
    for (std::size_t t = 0; t < r.indices.size(); t += 3) {
        const eng::Vec3 n = faceNormal(r, t);
        EXPECT_GT(n.y, 0);
        area += n.length() / 2;
        for (int k = 0; k < 3; ++k) {
            const eng::MeshVertex& a = r.vertices[r.indices[t + k]];
            const eng::MeshVertex& b = r.vertices[r.indices[t + (k + 1) % 3]];
            longest = std::max(longest, (b.position - a.position).length());
            // uv follows position as it did on the quad.
            EXPECT_NEAR(a.uv.x, (a.position.x + h) / (2 * h) * 24, 1e-3);
            // Keyed by position and not by index, so vertices duplicated at one place count
            // together. A corner that merely touches the middle of a neighbour's edge would
            // collect fewer than six.
            ++corners[{a.position.x, a.position.z}];
        }
    }
    EXPECT_NEAR(area, 4.0 * h * h, 1.0);
    EXPECT_LE(longest, 24.0f) << "as fine as the budget allows";
    // No cracks: every corner inside the quad is shared by six triangles (a uniform grid), none by fewer.
    for (const auto& [p, count] : corners) {
        // Corners on the border have triangles on one side only, so the count of six does not hold
        // there.
        const bool edge = std::fabs(std::fabs(p.first) - h) < 1e-3f || std::fabs(std::fabs(p.second) - h) < 1e-3f;
        if (!edge) {
            EXPECT_EQ(count, 6) << p.first << "," << p.second;
        }
    }
}

TEST(Refine, DetailedOrSmallMeshesStayAsTheyAre) {
    eng::MeshData small;
    small.vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}, {}}, {{0, 0, 1}, {0, 1, 0}, {0, 1}, {}}, {{1, 0, 0}, {0, 1, 0}, {1, 0}, {}}};
    small.indices = {0, 1, 2};
    EXPECT_FALSE(sdlgl::needsRefining(small));
    eng::MeshData detailed = small;
    // Repeating the same three indices brings the count to 301 triangles without adding vertices.
    for (int i = 0; i < 300; ++i) detailed.indices.insert(detailed.indices.end(), {0, 1, 2});
    detailed.vertices[2].position = {100, 0, 0};
    EXPECT_FALSE(sdlgl::needsRefining(detailed)) << "many triangles: a detailed mesh, not a big plain one";
}

}  // namespace
