// The world's handles, stepping, placement and motion.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/physics/bullet_access.hpp"
#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

// Without gravity an untouched body keeps its exact position, so poses can be compared with plain
// equality.
WorldSettings weightless() {
    WorldSettings s;
    s.gravity = {0, 0, 0};
    return s;
}

TEST(BodyHandles, AStaleHandleIsRefusedAndNeverReachesTheSlotsNextBody) {
    World world(weightless());
    const BodyId old = world.createBody(boxBody(BodyKind::Dynamic, {1, 1, 1}, at(1, 2, 3), 5));
    ASSERT_TRUE(world.isValid(old));
    EXPECT_EQ(world.key(old), 5u);
    EXPECT_EQ(world.kind(old), BodyKind::Dynamic);
    // The first call frees the slot and the second finds the handle stale, so destroying twice is
    // harmless and reports false.
    EXPECT_TRUE(world.destroyBody(old));
    EXPECT_FALSE(world.destroyBody(old));

    const BodyId next = world.createBody(boxBody(BodyKind::Dynamic, {1, 1, 1}, at(7, 7, 7), 6));
    // A handle is an index and a generation. The index comes back with the next body, and the
    // changed generation is what tells the old handle from the new one.
    EXPECT_EQ(next.index, old.index) << "the slot is reused";
    EXPECT_NE(next.generation, old.generation);

    // With a stale handle the mutators return false and the queries return an empty optional or
    // false.
    EXPECT_FALSE(world.isValid(old));
    EXPECT_FALSE(world.setPose(old, at(0, 0, 0)));
    EXPECT_FALSE(world.setEnabled(old, false));
    EXPECT_FALSE(world.setLinearVelocity(old, {1, 0, 0}));
    EXPECT_FALSE(world.applyImpulse(old, {1, 0, 0}));
    EXPECT_FALSE(world.isEnabled(old));
    EXPECT_FALSE(world.pose(old));
    EXPECT_FALSE(world.key(old));
    EXPECT_FALSE(world.linearVelocity(old));
    EXPECT_FALSE(world.mass(old));

    // The refused calls above tried to move, push and disable through the old handle. The slot's
    // new body must show none of it.
    EXPECT_EQ(world.pose(next)->position, (Vec3{7, 7, 7}));
    EXPECT_TRUE(world.isEnabled(next));
    EXPECT_EQ(world.key(next), 6u);
    EXPECT_EQ(world.bodyCount(), 1u);

    // A default handle names no body, and an index beyond the slots is refused rather than read.
    EXPECT_FALSE(world.isValid(BodyId{}));
    EXPECT_FALSE(world.pose(BodyId{}));
    EXPECT_FALSE(world.isValid(BodyId{99, 1}));
}

TEST(BodyHandles, MutatorsThatDoNotFitTheKindAreRefused) {
    World world(weightless());
    const BodyId wall = world.createBody(boxBody(BodyKind::Static, {1, 1, 1}, at(0, 0, 0), 1));
    const BodyId volume = world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(5, 0, 0), 2));
    EXPECT_FALSE(world.setLinearVelocity(wall, {1, 0, 0}));
    EXPECT_FALSE(world.applyForce(volume, {1, 0, 0}));
    EXPECT_FALSE(world.moveKinematic(wall, at(1, 0, 0)));
    // Reading is allowed for these kinds: a static body has mass 0 and a trigger has zero
    // velocity, both real values and not empty optionals.
    EXPECT_EQ(world.mass(wall), 0.0f);
    EXPECT_EQ(world.linearVelocity(volume), (Vec3{}));
}

TEST(BodyHandles, PosesAndVectorsThatAreNotFiniteAreRefusedAndChangeNothing) {
    World world(weightless());
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {1, 1, 1}, at(1, 2, 3), 5));
    const BodyId mover = world.createBody(boxBody(BodyKind::Kinematic, {1, 1, 1}, at(9, 0, 0), 6));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(world.setPose(box, at(nan, 0, 0)));
    // The numbers are finite here, but a quaternion of length zero cannot be normalised to a
    // rotation.
    EXPECT_FALSE(world.setPose(box, {{0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_FALSE(world.moveKinematic(mover, at(0, inf, 0)));
    EXPECT_FALSE(world.setLinearVelocity(box, {0, nan, 0}));
    EXPECT_FALSE(world.applyForceAt(box, {1, 0, 0}, {inf, 0, 0}));
    // The result is seen through gravity() below, which must still be the zero set at creation.
    world.setGravity({nan, 0, 0});
    // A value that had slipped into Bullet would spread to the poses in this step. The bodies are
    // at rest, so exact equality is fair.
    world.step();
    EXPECT_EQ(world.pose(box)->position, (Vec3{1, 2, 3}));
    EXPECT_EQ(world.pose(mover)->position, (Vec3{9, 0, 0}));
    EXPECT_EQ(*world.linearVelocity(box), (Vec3{}));
    EXPECT_EQ(world.gravity(), (Vec3{}));
}

TEST(Stepping, RunsTheStepsThatTheScaledTimeMakesDue) {
    World world(weightless());
    int steps = 0;
    // The time left over from a frame must carry into the next: a frame is shorter than the 0.02 s
    // step, so some frames run none. The exact 50 also allows no step to be lost to the rounding
    // of 1/60.
    for (int frame = 0; frame < 60; ++frame) steps += world.advance(1.0f / 60.0f);
    EXPECT_EQ(steps, 50) << "one second of frames is fifty steps";

    steps = 0;
    // Two frames of 0.01 s make one step, so ten frames make five.
    for (int frame = 0; frame < 10; ++frame) steps += world.advance(0.01f);
    EXPECT_EQ(steps, 5);
}

TEST(Stepping, ASlowFrameRunsAtMostTheCapAndDropsTheRest) {
    World world(weightless());
    // One second would be 50 steps, but a single call runs at most five.
    EXPECT_EQ(world.advance(1.0f), 5);
    EXPECT_EQ(world.advance(0.01f), 0) << "the second that could not be run is not owed";
    // Counting starts from nothing after the capped frame: the first 0.01 s is not enough and the
    // second completes one step.
    EXPECT_EQ(world.advance(0.01f), 1);
    EXPECT_EQ(world.stepCount(), 6u);
}

TEST(Stepping, TheHookSeesEachStepAndCanStopTheRemainingOnes) {
    World world(weightless());
    world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), 1));
    world.createBody(boxBody(BodyKind::Dynamic, {0.2f, 0.2f, 0.2f}, at(0, 0, 0), 2));
    std::vector<std::size_t> eventCounts;
    // 0.06 s makes three steps due. The hook runs after each step and returns whether to go on:
    // true when one count is stored, false when two are. The events it reads are those of the step
    // just run, not a growing list.
    const int ran = world.advance(0.06f, [&] {
        EXPECT_FALSE(world.isStepping()) << "the hook runs with the world unlocked";
        eventCounts.push_back(world.events().size());
        return eventCounts.size() < 2;  // time stops during the second step's notifications
    });
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(eventCounts, (std::vector<std::size_t>{2, 1})) << "entry and stay, then a stay";
    // Had the dropped step stayed owed, this call would run it.
    EXPECT_EQ(world.advance(0.01f), 0) << "the third step that was due is dropped";
}

TEST(Stepping, TheWorldIsLockedWhileBulletSteps) {
    World world;
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {1, 1, 1}, at(0, 5, 0), 1));
    // Bullet calls its actions from inside a simulation step, which lets the test run code at the
    // moment the world is locked. The results are kept in flags and checked once the step is over.
    struct Probe : btActionInterface {
        World& world;
        BodyId box;
        bool sawStepping = false, refused = false, couldRead = false;
        Probe(World& w, BodyId b) : world(w), box(b) {}
        void updateAction(btCollisionWorld*, btScalar) override {
            sawStepping = world.isStepping();
            // Reads are allowed during a step, both a pose and a ray, which runs down through the
            // box at y = 5.
            couldRead = world.pose(box).has_value() && world.rayCast({0, 10, 0}, {0, -10, 0}).has_value();
            // A change during a step throws std::logic_error. It is caught here so that it does
            // not unwind through Bullet's own step.
            try {
                world.setPose(box, at(0, 0, 0));
            } catch (const std::logic_error&) {
                refused = true;
            }
        }
        void debugDraw(btIDebugDraw*) override {}
    } probe(world, box);
    bulletWorld(world).addAction(&probe);
    world.step();
    // Bullet keeps the bare pointer and does not own the action, so it is taken out before the
    // probe goes out of scope.
    bulletWorld(world).removeAction(&probe);
    EXPECT_TRUE(probe.sawStepping);
    EXPECT_TRUE(probe.couldRead);
    EXPECT_TRUE(probe.refused);
    EXPECT_FALSE(world.isStepping());
    // One step of falling costs about 9.81 * 0.02 * 0.02 = 0.004 m. A height above 4.9 shows that
    // the refused pose, at y = 0, was not applied.
    EXPECT_GT(world.pose(box)->position.y, 4.9f);
}

TEST(Placement, SettingAPoseKeepsBothVelocitiesBitForBit) {
    World world;
    world.createBody(groundBody(1));
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 3, 0), 2));
    world.setLinearVelocity(box, {4, 1, -2});
    world.setAngularVelocity(box, {0.3f, 1.1f, -0.7f});
    // A step is run first so that the box has turned and fallen a little, and the pose to set is
    // not a trivial one.
    world.step();
    const Vec3 v = *world.linearVelocity(box), w = *world.angularVelocity(box);
    Pose p = *world.pose(box);
    p.position.z += 3.0f;
    ASSERT_TRUE(world.setPose(box, p));
    // Exact equality is meant: placing a body must not recompute its velocities. The pose itself
    // may be rounded and gets a tolerance.
    EXPECT_EQ(*world.linearVelocity(box), v);
    EXPECT_EQ(*world.angularVelocity(box), w);
    const Pose back = *world.pose(box);
    EXPECT_NEAR(back.position.z, p.position.z, 1e-5f);
    EXPECT_NEAR(back.position.x, p.position.x, 1e-5f);
    // A quaternion and its negative are the same rotation, so the sign of w is ignored.
    EXPECT_NEAR(std::fabs(back.rotation.w), std::fabs(p.rotation.w), 1e-5f);
}

TEST(Placement, ABodyWithItsCentreOfMassAsideIsPlacedByItsOwnFrame) {
    World world(weightless());
    BodyDef d = boxBody(BodyKind::Dynamic, {1, 1, 1}, at(5, 0, 0), 1);
    // In the body's frame the box spans y from 1.5 to 2.5, and the centre of mass set next lies at
    // 0.5, away from both the origin and the shape.
    d.shapes = {{BoxShape{{1, 0.5f, 1}}, at(0, 2, 0)}};
    d.centerOfMass = Vec3{0, 0.5f, 0};
    // Damping would slow the spin, and the 50 steps would then fall short of half a turn.
    d.angularDamping = 0;
    const BodyId body = world.createBody(d);
    // The pose is that of the body's frame. Reporting the centre of mass instead would give y =
    // 0.5.
    EXPECT_EQ(world.pose(body)->position, (Vec3{5, 0, 0}));
    // Spinning about the centre of mass moves the frame's origin, which lies 0.5 below it.
    world.setAngularVelocity(body, {0, 0, 3.14159265f});  // half a turn a second about z
    for (int i = 0; i < 50; ++i) world.step();
    const Pose p = *world.pose(body);
    EXPECT_NEAR(p.position.x, 5.0f, 0.02f);
    EXPECT_NEAR(p.position.y, 1.0f, 0.02f) << "the origin went round the centre of mass to the far side";
    // A ray from above meets the box's shape, which now hangs below the frame's origin.
    const auto hit = world.rayCast({5, 5, 0}, {5, -5, 0});
    ASSERT_TRUE(hit);
    // After half a turn about y = 0.5 a frame height h lies at 1 - h, so the box spans -1.5 to
    // -0.5 and the ray meets its top at -0.5.
    EXPECT_NEAR(hit->point.y, -0.5f, 0.02f);
}

TEST(Motion, AForceActsForOneStepAndAnImpulseAtOnce) {
    World world(weightless());
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 0, 0), 1, 2.0f));
    world.applyForce(box, {10, 0, 0});  // 5 m/s² on 2 kg
    world.step();
    EXPECT_NEAR(world.linearVelocity(box)->x, 5.0f * world.fixedStep(), 1e-6f);
    world.step();
    // A force that lasted would have doubled the speed, from 0.1 to 0.2 m/s.
    EXPECT_NEAR(world.linearVelocity(box)->x, 5.0f * world.fixedStep(), 1e-6f) << "the force was cleared";
    world.applyImpulse(box, {0, 4, 0});
    // No step is needed: 4 N s on 2 kg changes the velocity by 2 m/s at once.
    EXPECT_NEAR(world.linearVelocity(box)->y, 2.0f, 1e-6f);
    EXPECT_EQ(world.mass(box), 2.0f);
}

TEST(Motion, AKinematicBodyMovedStepByStepPushesAndATeleportGivesNoVelocity) {
    World world;
    world.createBody(groundBody(1));
    const BodyId pusher = world.createBody(boxBody(BodyKind::Kinematic, {0.5f, 1, 2}, at(-2, 1, 0), 2));
    const BodyId crate = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 0.5f, 0), 3));
    for (int i = 1; i <= 50; ++i) {
        // A target is set before each step, and the velocity follows from the distance: 0.06 m in
        // 0.02 s. The pusher's front starts at x = -1.5, meets the crate's side at -0.5 on the way
        // and ends at 1.5.
        world.moveKinematic(pusher, at(-2.0f + 0.06f * static_cast<float>(i), 1, 0));  // 3 m/s
        world.step();
    }
    EXPECT_NEAR(world.linearVelocity(pusher)->x, 3.0f, 0.01f);
    EXPECT_GT(world.pose(crate)->position.x, 1.0f) << "the crate was pushed ahead";
    // Read as motion, this jump of 31 m in one step would be 1550 m/s. Placing by setPose must
    // leave the velocity at zero.
    world.setPose(pusher, at(-30, 1, 0));
    world.step();
    EXPECT_NEAR(world.linearVelocity(pusher)->x, 0.0f, 1e-6f);
}

TEST(Motion, ADisabledBodyKeepsItsPoseAndVelocityAndCanBePlaced) {
    World world(weightless());
    BodyDef d = boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 0, 0), 1);
    d.linearVelocity = {1, 0, 0};
    const BodyId box = world.createBody(d);
    world.setEnabled(box, false);
    // Enabled, the box would travel 10 * 0.02 = 0.2 m in these steps.
    for (int i = 0; i < 10; ++i) world.step();
    EXPECT_EQ(world.pose(box)->position, (Vec3{0, 0, 0})) << "outside the world nothing moves it";
    EXPECT_TRUE(world.setPose(box, at(3, 0, 0)));
    EXPECT_FALSE(world.rayCast({3, 5, 0}, {3, -5, 0})) << "rays miss a disabled body";
    world.setEnabled(box, true);
    world.step();
    // One step at the kept 1 m/s adds 0.02 m to the new place, so neither the velocity nor the
    // pose set while disabled was lost.
    EXPECT_NEAR(world.pose(box)->position.x, 3.0f + world.fixedStep(), 1e-5f);
}

TEST(Gravity, PullsDynamicBodiesAndCanBeChanged) {
    World world;
    EXPECT_EQ(world.gravity(), (Vec3{0, -9.81f, 0}));
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 100, 0), 1));
    world.step();
    EXPECT_NEAR(world.linearVelocity(box)->y, -9.81f * world.fixedStep(), 1e-5f);
    world.setGravity({0, 0, 0});
    world.step();
    // The new gravity must reach bodies that already exist: the speed neither grows further nor
    // falls back to zero.
    EXPECT_NEAR(world.linearVelocity(box)->y, -9.81f * world.fixedStep(), 1e-5f);
}

}  // namespace
