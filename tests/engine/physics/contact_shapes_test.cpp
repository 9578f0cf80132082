// Which shapes of a body of several take part in a contact: a truck of three boxes (frame, cab, bed) against
// volumes and solid bodies placed so that one box, or two, reach them. The pair still counts once (one
// entry however many boxes touch); the events say which boxes do, whichever body Bullet takes first.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

constexpr int kFrame = 0, kCab = 1, kBed = 2;

WorldSettings weightless() {
    WorldSettings s;
    s.gravity = {0, 0, 0};
    return s;
}

// The game's truck in its own frame: +z forward, the frame low and long, the cab high at the front, the bed
// behind it, wider than the frame.
BodyDef truckBody(std::uint64_t key) {
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.key = key;
    d.mass = 3000;
    d.centerOfMass = Vec3{0, 0.8f, 0};
    d.allowSleep = false;
    d.shapes = {{BoxShape{{1.05f, 0.2f, 3.4f}}, at(0, 0.85f, 0)},
                {BoxShape{{1.15f, 0.85f, 0.75f}}, at(0, 1.9f, 2.65f)},
                {BoxShape{{1.2f, 0.1f, 2.65f}}, at(0, 1.15f, -0.75f)}};
    return d;
}

std::string describe(const ShapeSet& s) {
    std::string out;
    s.forEach([&](int i) {
        if (!out.empty()) out += ',';
        out += std::to_string(i);
    });
    return "{" + out + "}";
}

struct Reach {
    const char* name;
    Vec3 centre, half;  // of a box placed beside the truck, in the truck's frame (the truck stands at the origin)
    ShapeSet boxes;     // the truck's boxes that reach it
};

// Each box reaches 5 cm into its probe; the others stay 10 cm or more clear of it.
const Reach kReaches[] = {
    {"the cab's side", {-1.35f, 2.2f, 2.65f}, {0.25f, 0.3f, 0.25f}, ShapeSet::of({kCab})},
    {"the bed's side", {-1.4f, 1.15f, -2.0f}, {0.25f, 0.05f, 0.3f}, ShapeSet::of({kBed})},
    {"below the frame's nose", {0, 0.8f, 3.55f}, {0.5f, 0.1f, 0.2f}, ShapeSet::of({kFrame})},
    {"across the nose, frame and cab", {0, 1.1f, 3.55f}, {0.5f, 0.4f, 0.2f}, ShapeSet::of({kFrame, kCab})},
};

void PrintTo(const Reach& r, std::ostream* os) {
    *os << r.name;
}

class ShapesReached : public ::testing::TestWithParam<Reach> {};

// Made before and after the truck, so that either may be Bullet's first body of the pair.
TEST_P(ShapesReached, AVolumeHearsWhichOfTheTrucksBoxesEnteredIt) {
    const Reach& r = GetParam();
    for (bool volumeFirst : {true, false}) {
        SCOPED_TRACE(volumeFirst ? "volume made first" : "truck made first");
        World world(weightless());
        BodyId volume, truck;
        if (volumeFirst) volume = world.createBody(boxBody(BodyKind::Trigger, r.half, at(r.centre.x, r.centre.y, r.centre.z), 1));
        truck = world.createBody(truckBody(2));
        if (!volumeFirst) volume = world.createBody(boxBody(BodyKind::Trigger, r.half, at(r.centre.x, r.centre.y, r.centre.z), 1));
        Recorder rec{world};
        rec.run(3);
        ASSERT_EQ(rec.count(EventKind::TriggerEnter), 1) << "the truck's boxes together are one collider";
        for (const StepEvents& s : rec.steps)
            for (const ContactEvent& e : s.events) {
                EXPECT_EQ(e.a, volume);
                EXPECT_EQ(e.b, truck);
                EXPECT_EQ(e.shapesA, kOnlyShape);
                EXPECT_EQ(e.shapesB, r.boxes) << describe(e.shapesB);
            }
    }
}

TEST_P(ShapesReached, ASolidBodyHitByTheTruckNamesTheBoxesOnBothSides) {
    const Reach& r = GetParam();
    for (bool solidFirst : {true, false}) {
        SCOPED_TRACE(solidFirst ? "solid made first" : "truck made first");
        World world(weightless());
        BodyId solid, truck;
        const BodyDef post = boxBody(BodyKind::Static, r.half, at(r.centre.x, r.centre.y, r.centre.z), 1);
        if (solidFirst) solid = world.createBody(post);
        truck = world.createBody(truckBody(2));
        if (!solidFirst) solid = world.createBody(post);
        world.step();
        ASSERT_EQ(world.events().size(), 1u);
        const ContactEvent& e = world.events().front();
        EXPECT_EQ(e.kind, EventKind::CollisionEnter);
        // The lower slot first: the one made first.
        EXPECT_EQ(e.a, solidFirst ? solid : truck);
        EXPECT_EQ(solidFirst ? e.shapesA : e.shapesB, kOnlyShape);
        const ShapeSet& truckShapes = solidFirst ? e.shapesB : e.shapesA;
        EXPECT_EQ(truckShapes, r.boxes) << describe(truckShapes);
    }
}

INSTANTIATE_TEST_SUITE_P(Truck, ShapesReached, ::testing::ValuesIn(kReaches),
                         [](const ::testing::TestParamInfo<Reach>& i) {
                             std::string n;
                             for (const char* c = i.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

// Driven sideways into a wall of a volume: the cab, the widest box at the front, reaches it first; the
// bed follows; the entry comes once, and each step's stay says which boxes are in.
TEST(ContactShapes, StaysFollowTheBoxesAsTheyPassIntoAVolume) {
    World world(weightless());
    // Its inner face at x = -1.5. The truck is turned 4 degrees towards it, so that the corners nearest it
    // are the cab's front (1.39 m out), the bed's front (1.33 m) and the frame's nose (1.29 m).
    const BodyId volume = world.createBody(boxBody(BodyKind::Trigger, {0.5f, 2, 10}, at(-2, 1, 0), 1));
    BodyDef d = truckBody(2);
    d.pose.rotation = Quat::euler(0, -4, 0);
    d.linearVelocity = {-0.5f, 0, 0};  // 1 cm a step
    world.createBody(d);
    Recorder rec{world};
    rec.run(60);
    EXPECT_EQ(rec.count(EventKind::TriggerEnter), 1);
    std::vector<ShapeSet> seen;  // each new set of boxes in, in order
    for (const StepEvents& s : rec.steps)
        for (const ContactEvent& e : s.events) {
            if (e.kind == EventKind::TriggerEnter) {
                EXPECT_EQ(e.shapesB, ShapeSet::of({kCab})) << describe(e.shapesB);
            }
            if (e.kind == EventKind::TriggerStay && (seen.empty() || seen.back() != e.shapesB)) seen.push_back(e.shapesB);
            EXPECT_EQ(e.a, volume);
        }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], ShapeSet::of({kCab}));
    EXPECT_EQ(seen[1], ShapeSet::of({kCab, kBed})) << describe(seen[1]);
    EXPECT_EQ(seen[2], ShapeSet::of({kFrame, kCab, kBed})) << describe(seen[2]);
}

// Two bodies of several shapes: the shapes of each that touch. And a body that holds a triangle mesh among
// its shapes, whose contact points name triangles: its side names none, the truck's side still does.
TEST(ContactShapes, BodiesOfSeveralShapesNameTheirOwnShapeOnEachSide) {
    {
        World world(weightless());
        BodyDef posts = boxBody(BodyKind::Static, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), 1);
        posts.shapes = {{BoxShape{{0.25f, 0.25f, 0.25f}}, at(10, 0, 0)},
                        {BoxShape{{0.25f, 0.25f, 0.25f}}, at(0, 0.7f, 3.6f)},  // 5 cm into the frame, clear of the cab
                        {BoxShape{{0.25f, 0.25f, 0.25f}}, at(-10, 0, 0)}};
        const BodyId p = world.createBody(posts);
        world.createBody(truckBody(2));
        world.step();
        ASSERT_EQ(world.events().size(), 1u);
        const ContactEvent& e = world.events().front();
        EXPECT_EQ(e.a, p);
        EXPECT_EQ(e.shapesA, ShapeSet::of({1})) << describe(e.shapesA);
        EXPECT_EQ(e.shapesB, ShapeSet::of({kFrame})) << describe(e.shapesB);
    }
    {
        World world(weightless());
        BodyDef wall = boxBody(BodyKind::Static, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), 1);
        TriangleMeshShape square;  // upright in the plane x = -1.1, 5 cm into the cab's side
        square.vertices = {{-1.1f, 1.5f, 2}, {-1.1f, 1.5f, 3.2f}, {-1.1f, 2.5f, 3.2f}, {-1.1f, 2.5f, 2}};
        square.indices = {0, 1, 2, 0, 2, 3};
        wall.shapes = {{BoxShape{{0.25f, 0.25f, 0.25f}}, at(20, 0, 0)}, {square, {}}};
        const BodyId w = world.createBody(wall);
        world.createBody(truckBody(2));
        world.step();
        ASSERT_EQ(world.events().size(), 1u);
        const ContactEvent& e = world.events().front();
        EXPECT_EQ(e.a, w);
        EXPECT_TRUE(e.shapesA.empty()) << describe(e.shapesA);
        EXPECT_EQ(e.shapesB, ShapeSet::of({kCab})) << describe(e.shapesB);
    }
}

TEST(ContactShapes, ASetHoldsTheFirstSixtyFourShapesInOrder) {
    ShapeSet s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.first(), -1);
    for (int i : {63, 5, -1, 64, 5, 0}) s.add(i);
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.first(), 0);
    EXPECT_TRUE(s.contains(63));
    EXPECT_FALSE(s.contains(64));
    EXPECT_EQ(describe(s), "{0,5,63}");
    EXPECT_EQ(s, ShapeSet::of({63, 0, 5}));
}

}  // namespace
