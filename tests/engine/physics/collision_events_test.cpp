// Collision entries between solid bodies, and the order of one step's events.
#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

// The box's underside starts at 1.5 m, and sqrt(2 * 1.5 / 9.81) = 0.553 s, about step 28 at 50
// steps a second. Step numbers count from 1, hence landing - 1 as the index.
TEST(CollisionEvents, ABoxLandingOnTheGroundEntersOnceAndNotAgainWhileItRests) {
    World world;
    const BodyId ground = world.createBody(groundBody(1));
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 2, 0), 2));
    Recorder rec{world};
    rec.run(300);  // falls 1.5 m, landing after about 0.55 s, then rests (and falls asleep)

    ASSERT_EQ(rec.count(EventKind::CollisionEnter), 1);
    const auto landing = rec.stepsWith(EventKind::CollisionEnter).front();
    EXPECT_NEAR(static_cast<double>(landing), 0.553 * 50, 3);
    const ContactEvent& e = rec.steps[landing - 1].events.front();
    EXPECT_EQ(e, (ContactEvent{EventKind::CollisionEnter, ground, box, 1, 2, kOnlyShape, kOnlyShape}))
        << "the lower slot comes first";
    EXPECT_NEAR(world.pose(box)->position.y, 0.5f, 0.02f);

    // Lifted clear and dropped again: a new entry.
    world.setPose(box, at(0, 3, 0));
    // Forgets the first landing, so the count below is of the second drop alone.
    rec.steps.clear();
    rec.run(100);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 1);
}

// The wall's near face is at x = 3 - 0.5 = 2.5, so a box of half width 0.5 stops with its centre
// at 2.0.
TEST(CollisionEvents, ABodyPushingOnAWallEntersOnce) {
    World world;
    world.createBody(groundBody(1));
    world.createBody(boxBody(BodyKind::Static, {0.5f, 2, 5}, at(3, 2, 0), 2));
    const BodyId box =
        world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 0.5f, 0), 3, 100));
    Recorder rec{world};
    rec.run(5);  // settles on the ground
    rec.steps.clear();
    for (int i = 0; i < 200; ++i) {
        // The force is given anew before each single step, to keep the box pressed on the wall
        // throughout.
        world.applyForce(box, {3000, 0, 0});
        rec.run(1);
    }
    int wallEntries = 0;
    // Counts only the pair of wall (key 2) and box (key 3). The wall was created first, so it has
    // the lower slot and comes as A.
    for (const StepEvents& s : rec.steps)
        for (const ContactEvent& e : s.events)
            wallEntries += e.kind == EventKind::CollisionEnter && e.keyB == 3 && e.keyA == 2;
    EXPECT_EQ(wallEntries, 1);
    EXPECT_NEAR(world.pose(box)->position.x, 2.0f, 0.05f) << "held by the wall";
}

TEST(CollisionEvents, ABodyOfSeveralShapesEntersOnce) {
    World world;
    world.createBody(groundBody(1));
    BodyDef d = boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 1, 0), 2);
    // Two feet and a plank across them. Both feet have their underside 0.25 below the body's
    // origin and land together, so two shape pairs touch in one step, yet the pair of bodies
    // counts once.
    d.shapes = {{BoxShape{{0.5f, 0.25f, 0.5f}}, at(-1, 0, 0)},
                {BoxShape{{0.5f, 0.25f, 0.5f}}, at(1, 0, 0)},
                {BoxShape{{1.5f, 0.1f, 0.5f}}, at(0, 0.3f, 0)}};
    world.createBody(d);
    Recorder rec{world};
    rec.run(150);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 1);
}

// The steps are not cleared here, so the counts are running totals: 1 after settling, still 1
// while disabled, 2 after enabling. The box starts exactly on the ground and is enabled in the
// same place, so the new entry needs no fall.
TEST(CollisionEvents, ADisabledBodyEndsItsContactsAndStartsAfreshWhenEnabled) {
    World world;
    world.createBody(groundBody(1));
    const BodyId box = world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(0, 0.5f, 0), 2));
    Recorder rec{world};
    rec.run(3);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 1);
    world.setEnabled(box, false);
    rec.run(3);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 1);
    world.setEnabled(box, true);
    rec.run(1);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 2);
}

// The shelf's top is at 2.1, so the box rests at 2.35. A sleeping box that nobody wakes would hang
// there once its shelf is gone. The drop of 2.1 m takes about 0.65 s, or 33 steps, well within the
// 100.
TEST(CollisionEvents, BodiesOnADisabledFloorAreWokenAndFall) {
    World world;
    world.createBody(groundBody(1));
    const BodyId shelf = world.createBody(boxBody(BodyKind::Static, {2, 0.1f, 2}, at(0, 2, 0), 2));
    const BodyId box =
        world.createBody(boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 2.35f, 0), 3));
    Recorder rec{world};
    rec.run(250);  // long enough to fall asleep on the shelf
    EXPECT_NEAR(world.pose(box)->position.y, 2.35f, 0.02f);
    world.setEnabled(shelf, false);
    rec.run(100);
    EXPECT_NEAR(world.pose(box)->position.y, 0.25f, 0.02f);
}

TEST(StepEvents, ComeAsTriggerEntriesThenStaysThenCollisionsEachSortedBySlot) {
    WorldSettings settings;
    // Without gravity the boxes inside the triggers stay where they are, so both steps see the
    // same overlaps.
    settings.gravity = {0, 0, 0};
    World world(settings);
    const BodyId triggerA = world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 10, 0), 10));
    const BodyId triggerB = world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(10, 10, 0), 11));
    // Created in the opposite order to the triggers, so sorting by the inner body's slot would put
    // B's pair first. The expected list has A's first: the trigger's slot decides.
    const BodyId inB = world.createBody(boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(10, 10, 0), 20));
    const BodyId inA = world.createBody(boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 10, 0), 21));
    const BodyId floor = world.createBody(boxBody(BodyKind::Static, {1, 0.5f, 1}, at(-20, -0.5f, 0), 30));
    const BodyId onFloor =
        world.createBody(boxBody(BodyKind::Dynamic, {0.5f, 0.5f, 0.5f}, at(-20, 0.5f, 0), 31));

    world.step();
    const std::vector<ContactEvent> first(world.events().begin(), world.events().end());
    // A pair's first step reports both its entry and a stay.
    const std::vector<ContactEvent> expected{
        {EventKind::TriggerEnter, triggerA, inA, 10, 21, kOnlyShape, kOnlyShape},
        {EventKind::TriggerEnter, triggerB, inB, 11, 20, kOnlyShape, kOnlyShape},
        {EventKind::TriggerStay, triggerA, inA, 10, 21, kOnlyShape, kOnlyShape},
        {EventKind::TriggerStay, triggerB, inB, 11, 20, kOnlyShape, kOnlyShape},
        {EventKind::CollisionEnter, floor, onFloor, 30, 31, kOnlyShape, kOnlyShape},
    };
    EXPECT_EQ(first, expected);

    world.step();
    const std::vector<ContactEvent> second(world.events().begin(), world.events().end());
    // Only the two stays repeat. The box still touching the floor reports nothing more, as its
    // collision was told on entry.
    EXPECT_EQ(second, (std::vector<ContactEvent>{expected[2], expected[3]}));
}

}  // namespace
