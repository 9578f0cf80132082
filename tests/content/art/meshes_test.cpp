// The generated meshes: well formed (whole triangles, indices in range, unit normals, right bounds,
// faces wound counter-clockwise seen from the side their normals point to), deterministic, and the
// three trucks told apart at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "content/art/art_set.hpp"
#include "content/art/landscape.hpp"
#include "content/art/props.hpp"
#include "content/art/showcase.hpp"
#include "content/art/trees.hpp"
#include "content/art/trucks.hpp"

namespace {

using eng::MeshData;
using eng::Vec3;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every way a mesh can be malformed, as one message (empty when it is well formed).
std::string problems(const MeshData& m) {
    // The checks run in a fixed order, since each one makes the next reads possible. An empty
    // vertex list must be turned away here because the bounds scan starts from vertex 0.
    if (m.vertices.empty() || m.indices.empty()) return "empty";
    // The winding loop reads indices t, t + 1 and t + 2 together, so a count that is not a
    // multiple of 3 would take it past the end.
    if (m.indices.size() % 3 != 0) return "indices are not whole triangles";
    // After this loop, every index can be used on the vertices without a further check.
    for (std::uint32_t i : m.indices)
        if (i >= m.vertices.size()) return "index " + std::to_string(i) + " out of range";
    Vec3 lo = m.vertices[0].position, hi = lo;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const auto& v = m.vertices[i];
        // This has to come before the length and bounds checks. A NaN makes every comparison
        // false, so a NaN normal would pass the unit length test and std::min and std::max would
        // keep the old bound.
        if (!finite(v.position) || !finite(v.normal) || !std::isfinite(v.uv.x) || !std::isfinite(v.uv.y))
            return "vertex " + std::to_string(i) + " not finite";
        if (std::fabs(v.normal.length() - 1.0f) > 1e-3f) return "normal " + std::to_string(i) + " not unit length";
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    // The bounds are compared with no margin added, so a mesh must store the extremes of its final
    // vertex positions, neither padded nor taken before a later move or scaling.
    if (!(m.bounds.min == lo) || !(m.bounds.max == hi)) return "bounds do not match the vertices";
    // Winding: the face normal from the vertex order must agree with the normals stored at its corners.
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const Vec3 face = e1.cross(e2);
        // The cross product's length is |e1| * |e2| * sin(angle), so this skips corners whose sine
        // is at most 0.0001, whatever the triangle's size. A zero-length edge gives 0 <= 0 and is
        // skipped too.
        if (face.length() <= 1e-4f * e1.length() * e2.length()) continue;  // slivers carry no winding
        const Vec3 stored = a.normal + b.normal + c.normal;
        // Only the sign matters: the three corner normals are summed, so smooth shading may tilt
        // each of them away from the face as long as their sum stays on its front side. A sum at
        // right angles to the face also fails.
        if (face.normalized().dot(stored.normalized()) <= 0.0f)
            return "triangle " + std::to_string(t / 3) + " wound against its normals";
    }
    return "";
}

// Gathers the art set's meshes and adds the landscape, the trees and some props in unusual sizes.
// The map's key is the name a failure prints, and a key used twice would replace the earlier mesh
// and leave it unchecked.
std::map<std::string, MeshData> everyMesh() {
    art::ArtSet set = art::generateArtSet(3);
    std::map<std::string, MeshData> all = std::move(set.meshes);
    art::Landscape land = art::showcaseLandscape(3);
    all["landscape.terrain"] = art::terrainGrid(land.area, land.height);
    all["landscape.road"] = art::roadRibbon(land.roadPath);
    all["landscape.water"] = art::waterPlane(land.waterArea, land.waterLevel, land.height);
    // Each kind is built from two seeds, a small and a larger one, because the seed changes the
    // shape and one good tree says little about the next.
    for (int k = 0; k < art::kTreeKindCount; ++k)
        for (std::uint32_t seed : {1u, 99u})
            all["tree." + std::to_string(k) + "." + std::to_string(seed)] = art::treeMesh(static_cast<art::TreeKind>(k), seed);
    all["stone.big"] = art::stone(12, 3.0f);
    all["arch.narrow"] = art::checkpointArch(4, 3);
    all["boom.short"] = art::gateBoom(2);
    return all;
}

TEST(GeneratedMeshes, AreWellFormed) {
    // Comparing the message with an empty string makes a failure print what is wrong, and EXPECT
    // lets the loop go on to the remaining meshes.
    for (const auto& [name, mesh] : everyMesh()) EXPECT_EQ(problems(mesh), "") << name;
}

TEST(GeneratedMeshes, AreTheSameForTheSameSeedAndDifferForAnother) {
    auto same = [](const MeshData& a, const MeshData& b) {
        // The sizes are compared first, so that the loop below can index both meshes with one
        // counter. Normals and texture coordinates are not compared.
        if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
        for (std::size_t i = 0; i < a.vertices.size(); ++i)
            if (!(a.vertices[i].position == b.vertices[i].position) || !(a.vertices[i].colour == b.vertices[i].colour)) return false;
        return true;
    };
    for (int k = 0; k < art::kTreeKindCount; ++k) {
        const auto kind = static_cast<art::TreeKind>(k);
        // The two calls build the mesh twice, so state carried over from one call to the next
        // would show up as a difference.
        EXPECT_TRUE(same(art::treeMesh(kind, 5), art::treeMesh(kind, 5))) << k;
        // Without this check, a generator that ignored its seed would still pass the line above.
        EXPECT_FALSE(same(art::treeMesh(kind, 5), art::treeMesh(kind, 6))) << k;
    }
    EXPECT_TRUE(same(art::stone(8), art::stone(8)));
    EXPECT_FALSE(same(art::stone(8), art::stone(9)));
}

// The vivid paint covering the most surface of a mesh, by triangle area (greys and browns left out).
eng::Rgba8 dominantColour(const MeshData& m) {
    // Sums the surface per exact colour, so two slightly different shades of one paint count as
    // separate entries.
    std::map<std::uint32_t, float> area;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        // The first corner's colour stands for the whole triangle.
        const auto& a = m.vertices[m.indices[t]];
        const int hi = std::max({a.colour.r, a.colour.g, a.colour.b}), lo = std::min({a.colour.r, a.colour.g, a.colour.b});
        // The gap between the strongest and weakest channel measures how vivid a colour is: (200,
        // 40, 30) has 170 and counts, while a brown such as (120, 80, 50) has 70 and is skipped.
        if (hi - lo < 140) continue;
        const Vec3 e = (m.vertices[m.indices[t + 1]].position - a.position).cross(m.vertices[m.indices[t + 2]].position - a.position);
        // Packs the colour as 0xRRGGBB to serve as a map key: (200, 40, 30) becomes 0xC8281E.
        const std::uint32_t key = (std::uint32_t{a.colour.r} << 16) | (std::uint32_t{a.colour.g} << 8) | a.colour.b;
        // The cross product's length is twice the triangle's area. The factor is the same for
        // every triangle, so it does not change which colour wins.
        area[key] += e.length();
    }
    auto best = std::max_element(area.begin(), area.end(), [](auto& x, auto& y) { return x.second < y.second; });
    // Undoes the packing. Each cast keeps only the low 8 bits, so the shifted values need no mask.
    return {static_cast<std::uint8_t>(best->first >> 16), static_cast<std::uint8_t>(best->first >> 8),
            static_cast<std::uint8_t>(best->first), 255};
}

TEST(Trucks, ThreeLooksAreRedYellowAndBlueWithDifferentShapes) {
    const MeshData red = art::truckBody(art::TruckLook::Red);
    const MeshData yellow = art::truckBody(art::TruckLook::Yellow);
    const MeshData blue = art::truckBody(art::TruckLook::Blue);
    const eng::Rgba8 r = dominantColour(red), y = dominantColour(yellow), b = dominantColour(blue);
    // The int casts make a failure print numbers, as an 8-bit channel would be streamed as a
    // character.
    EXPECT_TRUE(r.r > 180 && r.g < 90 && r.b < 90) << int(r.r) << "," << int(r.g) << "," << int(r.b);
    // Green is what tells yellow from red: above 150 here, below 90 there.
    EXPECT_TRUE(y.r > 200 && y.g > 150 && y.b < 90) << int(y.r) << "," << int(y.g) << "," << int(y.b);
    EXPECT_TRUE(b.b > 180 && b.r < 90) << int(b.r) << "," << int(b.g) << "," << int(b.b);
    // Silhouettes: the bonneted truck is the longest, the faired one has no tall exhaust stacks.
    EXPECT_GT(yellow.bounds.max.z, red.bounds.max.z);
    EXPECT_GT(yellow.bounds.max.z, blue.bounds.max.z);
    // A recoloured copy of one body would have the same vertex count, so differing counts show
    // that the geometry itself differs.
    EXPECT_NE(red.vertices.size(), blue.vertices.size());
    EXPECT_NE(red.vertices.size(), yellow.vertices.size());
}

TEST(Trucks, LayoutPutsWheelsOnTheGroundSymmetricallyAndTheBedAtOneHeight) {
    // A negative value means no height has been taken yet. The first look sets the reference that
    // the others are compared with.
    float bedTop = -1;
    for (int look = 0; look < art::kTruckLookCount; ++look) {
        const art::TruckLayout l = art::truckLayout(static_cast<art::TruckLook>(look));
        const MeshData body = art::truckBody(static_cast<art::TruckLook>(look));
        // A wheel centre exactly one radius up puts the bottom of the tyre at y = 0.
        for (const Vec3& w : l.wheels) EXPECT_FLOAT_EQ(w.y, l.wheelRadius) << look;
        // Wheels 0 and 1 are the front pair and 2 and 3 the rear pair, each mirrored about x = 0.
        // Code that indexes the wheels relies on this order.
        EXPECT_FLOAT_EQ(l.wheels[0].x, -l.wheels[1].x);
        EXPECT_FLOAT_EQ(l.wheels[2].x, -l.wheels[3].x);
        EXPECT_GT(l.wheels[0].z, l.wheels[2].z);  // front wheels ahead (+z) of the rear ones
        if (bedTop < 0) bedTop = l.bedCentre.y;
        EXPECT_FLOAT_EQ(l.bedCentre.y, bedTop) << "cargo sets must fit every truck";
        // The body box holds the mesh.
        EXPECT_LE(l.bodyCentre.z - l.bodyHalfExtents.z, body.bounds.min.z + 1e-3f);
        EXPECT_GE(l.bodyCentre.z + l.bodyHalfExtents.z, body.bounds.max.z - 1e-3f);
        EXPECT_GE(l.bodyCentre.y + l.bodyHalfExtents.y, body.bounds.max.y - 1e-3f);
    }
    const MeshData wheel = art::truckWheel();
    // The wheel mesh is centred on its axle, so its highest point equals its radius. It must agree
    // with the layout's radius, or the wheels would sink or float.
    EXPECT_NEAR(wheel.bounds.max.y, art::truckLayout(art::TruckLook::Red).wheelRadius, 1e-3f);
    EXPECT_NEAR(wheel.bounds.centre().y, 0.0f, 1e-3f);
}

TEST(Props, StandOnTheGroundOrFloatCentredAsDocumented) {
    for (const MeshData& m : {art::barrel(), art::crate(), art::logPile(), art::mine(), art::gatePosts(), art::checkpointArch()})
        EXPECT_NEAR(m.bounds.min.y, 0.0f, 1e-3f);
    for (const MeshData& m : {art::coin(), art::timerPickup()}) {
        EXPECT_NEAR(m.bounds.centre().x, 0.0f, 0.05f);
        EXPECT_LT(m.bounds.size().z, m.bounds.size().x);  // faces along z, thin
    }
    // The checkpoint arch spans the road it is made for.
    const MeshData arch = art::checkpointArch(10, 5.5f);
    // The first argument is the road width to be spanned, so the arch measured over its outside
    // has to be wider than that.
    EXPECT_GT(arch.bounds.size().x, 10.0f);
    // The boom reaches its length along +x from the hinge.
    EXPECT_NEAR(art::gateBoom(7).bounds.max.x, 7.0f, 1e-3f);
}

TEST(RoadRibbon, IsAsWideAsAskedWithLaneCoordinatesAcrossAndDistanceAlong) {
    // The third point repeats the second, a segment of no length and so no direction. The path
    // then turns by 45 degrees, climbs, and turns back.
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 1, 20}, {10, 1, 40}};
    art::RoadRibbonOptions o;
    o.width = 6;
    o.metresPerRepeat = 5;
    const MeshData road = art::roadRibbon(path, o);
    ASSERT_EQ(problems(road), "");
    ASSERT_EQ(road.vertices.size(), 4u * 4u) << "the repeated point is skipped";
    // Each kept path point gives a row of four vertices: 1 is the left edge, 2 the right edge, and
    // 0 hangs below the left edge.
    for (std::size_t p = 0; p < 4; ++p) {
        const auto& left = road.vertices[p * 4 + 1];
        const auto& right = road.vertices[p * 4 + 2];
        EXPECT_FLOAT_EQ(left.uv.x, 0.0f);
        EXPECT_FLOAT_EQ(right.uv.x, 1.0f);
        EXPECT_GT(left.normal.y, 0.9f);
        // Across the centre line the distance is the width / 2 on each side, measured square to the road.
        const Vec3 mid = (left.position + right.position) * 0.5f;
        // Rows and path points drift apart at the repeated point: rows 1, 2 and 3 belong to path
        // points 2, 3 and 4.
        EXPECT_NEAR(mid.x, path[p == 0 ? 0 : p + 1].x, 1e-4f);
        // Only the two end rows are exactly 6 wide, as the rows at the bends are mitred.
        if (p == 0 || p == 3) {
            EXPECT_NEAR((left.position - right.position).length(), 6.0f, 1e-3f);
        }
        // Skirts hang below the edges.
        EXPECT_LT(road.vertices[p * 4].position.y, left.position.y);
    }
    // Row 1 lies 10 along the path, and at 5 per repeat its coordinate is 2.
    EXPECT_NEAR(road.vertices[4 + 1].uv.y, 10.0f / 5.0f, 1e-4f);
    EXPECT_GT(road.vertices[12 + 1].uv.y, road.vertices[8 + 1].uv.y);
    // Left is the driver's left: travelling +z, that is +x.
    EXPECT_GT(road.vertices[1].position.x, road.vertices[2].position.x);
    // At the bend the mitre keeps the width measured square to each segment.
    const Vec3 bendLeft = road.vertices[4 + 1].position, bendRight = road.vertices[4 + 2].position;
    // At a 45 degree turn the mitre is about 6 / cos(22.5 degrees) = 6.49 long.
    EXPECT_GT((bendLeft - bendRight).length(), 6.0f);
    // A ribbon needs two distinct points. A single point, or one point given twice, yields an
    // empty mesh.
    EXPECT_TRUE(art::roadRibbon({{0, 0, 0}}).vertices.empty());
    EXPECT_TRUE(art::roadRibbon({{1, 0, 1}, {1, 0, 1}}).vertices.empty());
}

TEST(TerrainGrid, FollowsTheHeightFunctionWithItsSlopeInTheNormals) {
    const art::GridArea area{-10, 0, 20, 30, 10, 15};
    const MeshData m = art::terrainGrid(area, [](float x, float z) { return 0.5f * x + 0.25f * z; });
    ASSERT_EQ(problems(m), "");
    // 10 by 15 cells need one more vertex than cells in each direction, and each cell is split
    // into two triangles.
    EXPECT_EQ(m.vertices.size(), 11u * 16u);
    EXPECT_EQ(m.triangleCount(), 10u * 15u * 2u);
    // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz). On this plane the slopes are
    // constant, so one vector fits every vertex, borders included.
    const Vec3 expected = Vec3{-0.5f, 1, -0.25f}.normalized();
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(v.position.y, 0.5f * v.position.x + 0.25f * v.position.z, 1e-4f);
        EXPECT_NEAR(v.normal.dot(expected), 1.0f, 1e-4f);
        // Texture coordinates run from 0 to 1 over the whole area, not per cell: x = 0 lies at (0
        // + 10) / 20 = 0.5.
        EXPECT_NEAR(v.uv.x, (v.position.x - area.x0) / area.sizeX, 1e-5f);
        EXPECT_NEAR(v.uv.y, (v.position.z - area.z0) / area.sizeZ, 1e-5f);
    }
}

TEST(WaterPlane, IsFlatAndLighterAndClearerOverShallowWater) {
    const art::GridArea area{0, 0, 40, 10, 8, 2};
    const MeshData w = art::waterPlane(area, 1.0f, [](float x, float) { return 1.0f - x * 0.1f; });  // deeper eastwards
    ASSERT_EQ(problems(w), "");
    for (const auto& v : w.vertices) EXPECT_FLOAT_EQ(v.position.y, 1.0f);
    const auto& shore = w.vertices.front().colour;   // x = 0: depth 0
    // Eight cells along x make nine vertices in a row, so index 8 is the far end of the first row.
    const auto& deep = w.vertices[8].colour;         // x = 40: depth 4
    EXPECT_GT(shore.r + shore.g + shore.b, deep.r + deep.g + deep.b);
    EXPECT_LT(shore.a, deep.a);
}

TEST(SkyDome, RunsFromBelowTheHorizonToTheZenithFacingInwards) {
    const MeshData sky = art::skyDome(6, 16);
    ASSERT_EQ(problems(sky), "");
    EXPECT_NEAR(sky.bounds.max.y, 1.0f, 1e-5f);
    EXPECT_LT(sky.bounds.min.y, 0.0f);
    for (const auto& v : sky.vertices) {
        EXPECT_NEAR(v.position.length(), 1.0f, 1e-5f);
        // On a unit sphere the position is also the outward direction, so a dot product of -1
        // means the normal points straight at the centre. With the winding check above, the
        // triangles face inwards as well.
        EXPECT_NEAR(v.normal.dot(v.position), -1.0f, 1e-5f);
    }
}

TEST(ShowcaseLandscape, PutsTheRoadOnTheGroundAndTheLakeBelowItsBanks) {
    const art::Landscape land = art::showcaseLandscape(7);
    // With an empty path the loop below would pass without checking anything.
    ASSERT_GE(land.roadPath.size(), 2u);
    // The path runs 0.15 above the ground, so the terrain does not cover the road. The tolerance
    // allows a gap of 0.10 to 0.20.
    for (const Vec3& p : land.roadPath) EXPECT_NEAR(land.height(p.x, p.z), p.y - 0.15f, 0.05f);
    const float lakeMiddle = land.height(land.waterArea.x0 + land.waterArea.sizeX * 0.5f, land.waterArea.z0 + land.waterArea.sizeZ * 0.5f);
    // The lake must be more than 1 deep at the middle of its area, so the water surface there is
    // clear of the bed.
    EXPECT_LT(lakeMiddle, land.waterLevel - 1.0f);
}

TEST(ShowcaseArt, IsCompleteAndWellFormed) {
    const art::ShowcaseArt a = art::showcaseArt(2);
    for (const MeshData* m : {&a.terrain, &a.road, &a.water, &a.skyDome, &a.wheel, &a.coin, &a.checkpoint, &a.stone,
                              &a.crate, &a.barrel, &a.mine, &a.timer, &a.log, &a.trucks[0], &a.trucks[1], &a.trucks[2]})
        EXPECT_EQ(problems(*m), "");
    EXPECT_EQ(a.trees.size(), 6u);
    for (const eng::ImageData* i : {&a.splat, &a.roadTexture, &a.waterTexture, &a.treeTexture, &a.card, &a.button, &a.circle,
                                    &a.lock, &a.spinner, &a.terrainLayers[0], &a.terrainLayers[3]})
        EXPECT_TRUE(i->valid() && !i->empty());
    // The road lies on the ground it crosses, and the wheels stand under the first truck.
    for (const Vec3& p : a.roadPath) EXPECT_NEAR(a.groundHeight(p.x, p.z), p.y - 0.15f, 0.05f);
    // Every wheel, whichever truck it belongs to, is held to the first truck's half width plus
    // 0.1.
    for (const Vec3& w : a.wheelPositions) EXPECT_LT(std::fabs(w.x), a.trucks[0].bounds.max.x + 0.1f);
}

}  // namespace
