// Every kind of shape collides where its definition puts it; ray casts find the closest body the filter
// allows; bad definitions are refused with a line that names the fault.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

// ---- Static floors of every kind: a ray finds their top, and a ball comes to rest on it ----

struct FloorCase {
    std::string name;
    ShapeDef shape;
    float top;         // the floor's height at x = 0.5, z = 0.5
    bool flat = true;  // a ball balanced on a round top would roll off
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const FloorCase& c, std::ostream* os) {
    *os << c.name;
}

// A 20 x 20 quad at y = 1 as two triangles.
TriangleMeshShape flatMesh() {
    // The triangles share the diagonal from vertex 0 to vertex 2, and both are wound so that (b -
    // a) x (c - a) points up.
    return {{{-10, 1, -10}, {10, 1, -10}, {10, 1, 10}, {-10, 1, 10}}, {0, 2, 1, 0, 3, 2}};
}

// 21 x 21 points one metre apart, from (-10, -10); height = 0.1 * x + 2, so 2.05 at x = 0.5.
HeightFieldShape slopedField() {
    HeightFieldShape h;
    h.columns = 21;
    h.rows = 21;
    h.spacing = 1;
    // Heights are stored row by row with the column changing fastest. Column 10 holds 2.0, and it
    // lies at x = 0 once the field is placed at x = -10.
    for (int row = 0; row < h.rows; ++row)
        for (int col = 0; col < h.columns; ++col)
            h.heights.push_back(0.1f * static_cast<float>(col - 10) + 2.0f);
    return h;
}

class Floors : public testing::TestWithParam<FloorCase> {};

// Runs once for each shape in the table below. The ray checks the surface directly, then a ball
// checks that the solver agrees with it.
TEST_P(Floors, ARayFindsTheTopAndABallRestsOnIt) {
    const FloorCase& c = GetParam();
    World world;
    BodyDef floor;
    floor.kind = BodyKind::Static;
    floor.shapes = {c.shape};
    floor.key = 1;
    world.createBody(floor);

    const auto hit = world.rayCast({0.5f, 20, 0.5f}, {0.5f, -20, 0.5f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, c.top, 0.01f);
    EXPECT_EQ(hit->key, 1u);
    // Loose enough for the sloped field: a rise of 0.1 per metre gives a normal with y = 1 /
    // sqrt(1.01), about 0.995.
    EXPECT_GT(hit->normal.y, 0.99f);

    if (!c.flat) return;
    BodyDef ball;
    ball.kind = BodyKind::Dynamic;
    ball.shapes = {{SphereShape{0.5f}, {}}};
    // The ball's radius is 0.5, so it falls 1.5 m and lands after about 28 of the 60 steps.
    ball.pose = at(0.5f, c.top + 2, 0.5f);
    ball.angularDamping = 0.5f;
    const BodyId b = world.createBody(ball);
    for (int i = 0; i < 60; ++i) world.step();
    // On the sloped field the ball starts to roll, but it would need to travel half a metre to
    // change its height by the tolerance of 0.05.
    EXPECT_NEAR(world.pose(b)->position.y, c.top + 0.5f, 0.05f);
}

// Each top follows from the shape's size and local pose. The capsule has radius 1 and a full
// height of 4, caps included, so centred at y = -1 it ends at -1 + 2 = 1. The rotated box is
// turned 90 degrees about z, which makes its 0.5 half extent the vertical one: 0.5 + 0.5 = 1. The
// height field is shifted by -10 in x and z because its local origin is its first point, not its
// centre.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Floors,
    testing::Values(
        FloorCase{"Box", {BoxShape{{10, 0.5f, 10}}, at(0, 0.5f, 0)}, 1.0f},
        FloorCase{"Sphere", {SphereShape{3}, at(0.5f, -2, 0.5f)}, 1.0f, false},
        FloorCase{"Capsule", {CapsuleShape{1, 4}, at(0.5f, -1, 0.5f)}, 1.0f, false},
        FloorCase{"Cylinder", {CylinderShape{5, 2}, at(0.5f, 0, 0.5f)}, 1.0f},
        FloorCase{"ConvexHull",
                  {ConvexHullShape{{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {0, -1, 0}}}, {}},
                  0.04f},  // the hull's surface lies a collision margin beyond its points
        FloorCase{"TriangleMesh", {flatMesh(), {}}, 1.0f},
        FloorCase{"HeightField", {slopedField(), at(-10, 0, -10)}, 2.05f},
        FloorCase{"RotatedBox", {BoxShape{{0.5f, 10, 10}}, {{0, 0.5f, 0}, Quat::euler(0, 0, 90)}}, 1.0f}),
    [](const testing::TestParamInfo<FloorCase>& info) { return info.param.name; });

// Uses different row and column counts and heights without symmetry, so swapped axes or a centred
// origin would give wrong values.
TEST(HeightField, RunsItsColumnsAlongXAndItsRowsAlongZ) {
    World world;
    HeightFieldShape h;
    h.columns = 3;
    h.rows = 2;
    h.spacing = 2;
    h.heights = {0, 1, 2,   // row 0 (z = 0): rises along x
                 5, 6, 7};  // row 1 (z = 2)
    BodyDef d;
    d.shapes = {{h, {}}};
    // With a spacing of 2 the field covers x from 10 to 14 and z from 20 to 22.
    d.pose = at(10, 0, 20);
    world.createBody(d);
    auto heightAt = [&](float x, float z) { return world.rayCast({x, 50, z}, {x, -50, z})->point.y; };
    // The corner probes stay 0.01 inside the edges so that the rays meet the surface; the slope
    // there changes the height by far less than the tolerance.
    EXPECT_NEAR(heightAt(10.01f, 20.01f), 0.0f, 0.05f);
    EXPECT_NEAR(heightAt(13.99f, 20.01f), 2.0f, 0.05f);
    EXPECT_NEAR(heightAt(10.01f, 21.99f), 5.0f, 0.05f);
    // x = 12 is column 1 and z = 21 lies midway between the rows, so the height is (1 + 6) / 2 =
    // 3.5.
    EXPECT_NEAR(heightAt(12.0f, 21.0f), 3.5f, 0.05f);
}

// ---- Dynamic bodies of every convex kind rest on the ground where their shape says ----

struct RestCase {
    std::string name;
    std::vector<ShapeDef> shapes;
    float restingY;  // of the body's frame, on a ground whose top is y = 0
};
// Gives the case's name in failure output, as for FloorCase.
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

class Resting : public testing::TestWithParam<RestCase> {};

TEST_P(Resting, OnTheGroundAtTheirShapesHeight) {
    const RestCase& c = GetParam();
    World world;
    world.createBody(groundBody(1));
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.shapes = c.shapes;
    // Dropped from 1 m above its resting height, so the shape must really land: that takes about
    // 23 of the 100 steps.
    d.pose = at(0, c.restingY + 1, 0);
    d.mass = 10;
    d.angularDamping = 0.3f;
    const BodyId b = world.createBody(d);
    for (int i = 0; i < 100; ++i) world.step();
    const Pose p = *world.pose(b);
    EXPECT_NEAR(p.position.y, c.restingY, 0.05f);
    // Turns the body's up axis into the world; a y above 0.999 allows a tilt of about 2.5 degrees.
    EXPECT_GT((p.rotation * Vec3{0, 1, 0}).y, 0.999f) << "stayed upright";
}

// restingY is the distance from the body's frame down to its lowest point. In the compound, the
// capsule's lower end is at 1.1 - 0.8 = 0.3, the top of the base, so only the base touches the
// ground. The hull's points reach 0.5 down and its collision margin adds 0.04. The last box is
// centred 1 below the frame with a half height of 0.25, giving 1.25.
INSTANTIATE_TEST_SUITE_P(
    EveryConvexKind, Resting,
    testing::Values(RestCase{"Box", {{BoxShape{{1, 0.3f, 1}}, {}}}, 0.3f},
                    RestCase{"Cylinder", {{CylinderShape{0.5f, 0.8f}, {}}}, 0.4f},
                    RestCase{"CapsuleStandingOnAWideBase",
                             {{CapsuleShape{0.3f, 1.6f}, at(0, 1.1f, 0)}, {BoxShape{{1, 0.3f, 1}}, {}}},
                             0.3f},
                    RestCase{
                        "Hull",
                        {{ConvexHullShape{
                              {{-1, -0.5f, -1}, {1, -0.5f, -1}, {1, -0.5f, 1}, {-1, -0.5f, 1}, {0, 0.5f, 0}}},
                          {}}},
                        0.54f},
                    RestCase{"BoxBelowTheFrame", {{BoxShape{{1, 0.25f, 1}}, at(0, -1, 0)}}, 1.25f}),
    [](const testing::TestParamInfo<RestCase>& info) { return info.param.name; });

// ---- Ray casts ----

struct RayScene {
    // Gravity is off so that the crate stays in mid-air where it is put. The world must be
    // declared first, since members are initialised in declaration order and the bodies below are
    // created in it.
    World world{[] {
        WorldSettings s;
        s.gravity = {0, 0, 0};
        return s;
    }()};
    BodyId ground = world.createBody(groundBody(1));
    BodyId crate = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 2, 0), 2));
    // From above, a vertical ray at the origin meets the volume at y = 6, the crate at 2.5 and the
    // ground at 0.
    BodyId volume = world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 5, 0), 3));
};

TEST(RayCast, HitsTheClosestSolidBodyAndSkipsTriggersByDefault) {
    RayScene s;
    const auto hit = s.world.rayCast({0, 10, 0}, {0, -10, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, s.crate);
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
    // The fraction is measured along the whole segment: 7.5 of its 20 metres, or 0.375.
    EXPECT_NEAR(hit->fraction, 7.5f / 20.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
}

TEST(RayCast, FollowsItsFilter) {
    RayScene s;
    // A filter holds the set of body kinds allowed, one body to ignore, and an optional predicate
    // on body and key.
    struct Row {
        const char* name;
        RayFilter filter;
        BodyId expected;
    };
    // In the last three rows a nearer body is turned down, and the ray must go on to the ground
    // behind it rather than report a miss.
    const Row rows[] = {
        {"triggers asked for", {kAllKinds, {}, {}}, s.volume},
        {"crate ignored", {kSolidKinds, s.crate, {}}, s.ground},
        {"static only", {kindBit(BodyKind::Static), {}, {}}, s.ground},
        {"by key", {kAllKinds, {}, [](BodyId, std::uint64_t key) { return key == 1; }}, s.ground},
    };
    for (const Row& r : rows) {
        const auto hit = s.world.rayCast({0, 10, 0}, {0, -10, 0}, r.filter);
        ASSERT_TRUE(hit) << r.name;
        EXPECT_EQ(hit->body, r.expected) << r.name;
    }
    // The scene has no kinematic body, so this filter leaves nothing to hit.
    EXPECT_FALSE(s.world.rayCast({0, 10, 0}, {0, -10, 0}, {kindBit(BodyKind::Kinematic), {}, {}}));
    // The ground's half extent is 500, so z = 600 passes beside it.
    EXPECT_FALSE(s.world.rayCast({50, 10, 600}, {50, -10, 600})) << "beyond the ground";
    EXPECT_FALSE(s.world.rayCast({0, 10, 0}, {0, 10, 0})) << "an empty segment hits nothing";
}

TEST(RayCast, MeetsAVeryLargeSlabExactlyEverywhere) {
    // Bullet's own test for convex shapes misses a third of these rays in single precision.
    World world;
    world.createBody(boxBody(BodyKind::Static, {2000, 0.5f, 2000}, at(0, -0.5f, 0), 1));
    // The unit box made here is only a placeholder; the next line replaces the shapes. They lie at
    // z = 3000 and z = -3000, outside the range swept by the loop.
    BodyDef compound = boxBody(BodyKind::Static, {1, 1, 1}, at(0, 0, 0), 2);
    compound.shapes = {{BoxShape{{1500, 0.5f, 10}}, at(0, 0.5f, 3000)}, {SphereShape{1}, at(0, 0, -3000)}};
    world.createBody(compound);
    int misses = 0;
    float worst = 0;
    // About 546 short, steep rays spread diagonally over the slab. Each starts at y = 0.85 and
    // ends just 0.05 below the top face, so an error in the hit near the end of the segment shows
    // up as a miss.
    for (float z = -1990; z < 1990; z += 7.3f) {
        const float x = z * 0.37f;
        const auto hit = world.rayCast({x, 0.85f, z}, {x, -0.05f, z});
        if (!hit) {
            ++misses;
            continue;
        }
        // The top face is at y = 0, so the height of the hit is itself the error.
        worst = std::max(worst, std::fabs(hit->point.y));
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(misses, 0);
    EXPECT_LT(worst, 1e-4f);
    // Boxes inside a compound are met exactly too, and its other shapes still count.
    const auto onBox = world.rayCast({1400, 5, 3005}, {1400, -5, 3005});
    ASSERT_TRUE(onBox);
    EXPECT_EQ(onBox->key, 2u);
    EXPECT_NEAR(onBox->point.y, 1.0f, 1e-4f);
    const auto onSphere = world.rayCast({0, 5, -3000}, {0, -5, -3000});
    ASSERT_TRUE(onSphere);
    EXPECT_NEAR(onSphere->point.y, 1.0f, 1e-3f);
    // Runs along x at y = 0.7, within the box's height of 0 to 1, and so meets its end face at x =
    // -1500. The tolerance is wider because neighbouring floats of that size are already about
    // 0.0001 apart.
    const auto sideways = world.rayCast({-1600, 0.7f, 3000}, {-1400, 0.7f, 3000});
    ASSERT_TRUE(sideways);
    EXPECT_NEAR(sideways->point.x, -1500.0f, 1e-2f);
    EXPECT_NEAR(sideways->normal.x, -1.0f, 1e-5f);
}

// ---- Bad definitions ----

struct BadCase {
    std::string name;
    BodyDef def;
    // Must equal what validate() returns; the exception from createBody() need only contain it.
    std::string message;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a definition with one shape at the default local pose, leaving the other fields at their
// defaults so that a case can spoil just one of them.
BodyDef with(BodyKind kind, ShapeGeometry g) {
    BodyDef d;
    d.kind = kind;
    d.shapes = {{std::move(g), {}}};
    return d;
}

class BadDefinitions : public testing::TestWithParam<BadCase> {};

// validate() and createBody() must agree on the fault, so a caller can check a definition
// beforehand and get the same text.
TEST_P(BadDefinitions, AreRefusedWithALineNamingTheFault) {
    const BadCase& c = GetParam();
    EXPECT_EQ(validate(c.def), c.message);
    World world;
    try {
        world.createBody(c.def);
        ADD_FAILURE() << "created";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // A refused definition must leave no half-made body behind.
    EXPECT_EQ(world.bodyCount(), 0u);
}

BodyDef noShapes() {
    return BodyDef{};
}
// Dynamic, and with a valid default box, so that the mass is the only thing wrong.
BodyDef massless() {
    BodyDef d = with(BodyKind::Dynamic, BoxShape{});
    d.mass = 0;
    return d;
}
BodyDef nanPose() {
    BodyDef d = with(BodyKind::Static, BoxShape{});
    d.pose.position.x = std::numeric_limits<float>::quiet_NaN();
    return d;
}
// Four zeros describe no rotation and cannot be normalised. The fault is put in the shape's local
// pose, so the message must name the shape as well.
BodyDef zeroRotation() {
    BodyDef d = with(BodyKind::Static, BoxShape{});
    d.shapes[0].local.rotation = {0, 0, 0, 0};
    return d;
}
// The first shape is good, which shows that every shape is checked and that the message gives the
// index of the bad one.
BodyDef secondShapeBad() {
    BodyDef d = with(BodyKind::Static, BoxShape{});
    d.shapes.push_back({BoxShape{{1, -1, 1}}, {}});
    return d;
}
BodyDef slippery() {
    BodyDef d = with(BodyKind::Static, BoxShape{});
    d.friction = -0.5f;
    return d;
}

// Each definition has a single fault, so the expected text does not depend on the order of the
// checks. The short capsule has radius 1, and its height includes both caps, so it needs at least
// 2. The mesh index case has 3 vertices, so 0 to 2 are valid, and the 3 stands at position 2 of
// the index list. The dynamic mesh and field reuse geometry that the floor tests accept as static,
// which leaves the body's kind as the fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadDefinitions,
    testing::Values(
        BadCase{"NoShapes", noShapes(), "has no shapes"},
        BadCase{"Massless", massless(), "mass 0 must be positive and finite"},
        BadCase{"NanPose", nanPose(), "pose: position is not finite"},
        BadCase{"ZeroRotation", zeroRotation(), "shape 0 (box): local pose: rotation is the zero quaternion"},
        BadCase{"NegativeExtent", secondShapeBad(),
                "shape 1 (box): half extents must be positive and finite"},
        BadCase{"NegativeFriction", slippery(), "friction must be finite and not negative"},
        BadCase{"ZeroSphere", with(BodyKind::Static, SphereShape{0}),
                "shape 0 (sphere): radius must be positive and finite"},
        BadCase{"ShortCapsule", with(BodyKind::Static, CapsuleShape{1, 1}),
                "shape 0 (capsule): height 1 must be at least twice the radius 1"},
        BadCase{"FlatHull", with(BodyKind::Static, ConvexHullShape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}),
                "shape 0 (convex hull): needs at least 4 points, has 3"},
        BadCase{"DynamicMesh", with(BodyKind::Dynamic, flatMesh()),
                "shape 0 (triangle mesh): a triangle mesh cannot be dynamic; use a convex hull"},
        BadCase{"MeshIndexBeyondVertices",
                with(BodyKind::Static, TriangleMeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}}),
                "shape 0 (triangle mesh): index 2 is 3, beyond the 3 vertices"},
        BadCase{"MeshWithHalfATriangle",
                with(BodyKind::Static, TriangleMeshShape{{{0, 0, 0}, {1, 0, 0}}, {0, 1}}),
                "shape 0 (triangle mesh): index count 2 is not a positive multiple of 3"},
        BadCase{"FieldOfTheWrongSize", with(BodyKind::Static, HeightFieldShape{3, 3, 1, {0, 0, 0}}),
                "shape 0 (height field): has 3 heights, 3 x 3 needs 9"},
        BadCase{"DynamicField", with(BodyKind::Dynamic, slopedField()),
                "shape 0 (height field): a height field cannot be dynamic"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

}  // namespace
