// Trigger volumes: entry once per pair, stay on every step of the overlap, and what ends or restarts a pair.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

// The two keys differ so that the checks on keyA and keyB can tell which side of an event is the
// trigger and which the body; a swapped pair would fail them.
constexpr std::uint64_t kTriggerKey = 100;
constexpr std::uint64_t kBodyKey = 7;

// Without gravity a body given no velocity stays where it was put, so whether it overlaps the
// trigger depends only on the poses and enabled flags a test sets.
WorldSettings weightless() {
    WorldSettings s;
    s.gravity = {0, 0, 0};
    return s;
}

TEST(TriggerEvents, ABodyPassingThroughEntersOnceAndStaysOnEveryStepOfTheOverlap) {
    World world(weightless());
    const BodyId trigger = world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
    // The crate's leading face starts at x = -2.75, well short of the trigger's face at x = -1, so
    // the first steps run without an overlap and the entry comes from movement.
    BodyDef crate = boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(-3, 0, 0), kBodyKey);
    crate.linearVelocity = {5, 0, 0};  // 0.1 m a step
    const BodyId body = world.createBody(crate);

    Recorder rec{world};
    rec.run(70);  // from x = -3 to x = +4

    ASSERT_EQ(rec.count(EventKind::TriggerEnter), 1);
    const auto enters = rec.stepsWith(EventKind::TriggerEnter);
    const auto stays = rec.stepsWith(EventKind::TriggerStay);
    ASSERT_FALSE(stays.empty());
    EXPECT_EQ(stays.front(), enters.front()) << "the step of entry has its stay too";
    // stepsWith() lists a step once, in order, so last minus first plus one equals the size only
    // when no step between them is missing: steps 18 to 42 would need 25 entries.
    EXPECT_EQ(stays.back() - stays.front() + 1, stays.size()) << "stays come on every step, with no gap";
    // The boxes overlap while the centre is within 1.25 m of the trigger's: about 25 steps of 0.1 m.
    EXPECT_NEAR(static_cast<double>(stays.size()), 25.0, 2.0);
    EXPECT_EQ(rec.count(EventKind::CollisionEnter), 0)
        << "a trigger pushes nothing and collides with nothing";

    // Step numbers start at 1 and the recorder was attached before the first step, so step n is
    // stored at index n - 1.
    const auto& entryStep = rec.steps[enters.front() - 1].events;
    ASSERT_EQ(entryStep.size(), 2u);
    // Whole events are compared, so the order (entry before stay), the trigger's place on side a,
    // the keys and the shape sets are all fixed here.
    EXPECT_EQ(entryStep[0], (ContactEvent{EventKind::TriggerEnter, trigger, body, kTriggerKey, kBodyKey, kOnlyShape, kOnlyShape}));
    EXPECT_EQ(entryStep[1], (ContactEvent{EventKind::TriggerStay, trigger, body, kTriggerKey, kBodyKey, kOnlyShape, kOnlyShape}));
    // 70 steps of 0.1 m from x = -3 end at x = 4 only if nothing took speed from the crate on its
    // way through.
    EXPECT_NEAR(world.pose(body)->position.x, 4.0f, 1e-3f) << "the trigger did not slow the body";
}

// A body at rest inside a trigger, from the first step: the overlap is known step by step.
struct Scene {
    World world{weightless()};
    BodyId trigger;
    BodyId body;
};

struct Case {
    // Also becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there: no spaces or hyphens.
    std::string name;
    std::function<void(Scene&)> build;          // makes the trigger and the body
    std::function<void(Scene&, int step)> act;  // after each step, with the number of the step just run
    // Steps are counted from 1; an empty list means the pair never enters.
    std::vector<std::uint64_t> enterSteps;
    // Total of stay events over the ten steps, not of steps with a stay, so a pair reported twice
    // a step would give 20 instead of 10.
    int stays;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The box spans x from -0.05 to 0.45, wholly inside the trigger's -1 to 1, so the pair exists from
// the first step.
void restingBox(Scene& s) {
    s.trigger = s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
    s.body = s.world.createBody(boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0.2f, 0, 0), kBodyKey));
}

void nothing(Scene&, int) {}

class TriggerCases : public testing::TestWithParam<Case> {};

// Each case acts between steps: a change made after step 3 is first seen by step 4. The last act
// runs after step 10, when no step is left to show it.
TEST_P(TriggerCases, GiveTheirEntriesAndStays) {
    const Case& c = GetParam();
    Scene scene;
    c.build(scene);
    Recorder rec{scene.world};
    for (int step = 1; step <= 10; ++step) {
        rec.run(1);
        c.act(scene, step);
    }
    EXPECT_EQ(rec.stepsWith(EventKind::TriggerEnter), c.enterSteps);
    EXPECT_EQ(rec.count(EventKind::TriggerStay), c.stays);
    // Whatever its kind, an event must belong to this one pair with the trigger on side a. Cases
    // that expect no events pass through here without a check; the two counts above cover them.
    for (const StepEvents& s : rec.steps)
        for (const ContactEvent& e : s.events) {
            EXPECT_EQ(e.a, scene.trigger);
            EXPECT_EQ(e.keyA, kTriggerKey);
            EXPECT_EQ(e.keyB, kBodyKey);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, TriggerCases,
    testing::Values(
        Case{"RestingInside", restingBox, nothing, {1}, 10},
        Case{"TriggerDisabledAfterStep3",
             restingBox,
             [](Scene& s, int step) {
                 // Steps 1 to 3 have their stays; from step 4 the pair is gone, and the missing
                 // stays are the only sign of it.
                 if (step == 3) s.world.setEnabled(s.trigger, false);
             },
             {1},
             3},
        Case{"BodyDisabledAfterStep3",
             restingBox,
             [](Scene& s, int step) {
                 if (step == 3) s.world.setEnabled(s.body, false);
             },
             {1},
             3},
        Case{"TriggerAwayForSteps4And5",
             restingBox,
             [](Scene& s, int step) {
                 if (step == 3) s.world.setEnabled(s.trigger, false);
                 // The trigger misses steps 4 and 5 and counts again from step 6, as a new entry:
                 // stays on steps 1 to 3 and 6 to 10 make 8.
                 if (step == 5) s.world.setEnabled(s.trigger, true);
             },
             {1, 6},
             8},
        Case{"BodyDisabledAndEnabledBetweenTwoSteps",
             restingBox,
             [](Scene& s, int step) {
                 if (step == 3) {
                     // No step runs while the body is off, yet disabling ends the pair at once:
                     // step 4 brings a second entry, while the stays go on unbroken to 10.
                     s.world.setEnabled(s.body, false);
                     s.world.setEnabled(s.body, true);
                 }
             },
             {1, 4},
             10},
        Case{"MovedOutAfterStep3AndBackAfterStep6",
             restingBox,
             [](Scene& s, int step) {
                 // At x = 10 the body is far outside, so steps 4 to 6 are empty. Coming back makes
                 // a new entry on step 7, and the stays are 3 + 4 = 7.
                 if (step == 3) s.world.setPose(s.body, at(10, 0, 0));
                 if (step == 6) s.world.setPose(s.body, at(0.2f, 0, 0));
             },
             {1, 7},
             7},
        Case{"BodyCreatedDisabledAndShownAfterStep4",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
                 BodyDef d = boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey);
                 // A body made disabled takes no part in the overlap although it lies inside;
                 // enabled after step 4, it enters on step 5 and stays through step 10, 6 steps.
                 d.enabled = false;
                 s.body = s.world.createBody(d);
             },
             [](Scene& s, int step) {
                 if (step == 4) s.world.setEnabled(s.body, true);
             },
             {5},
             6},
        Case{"TwoShapesOfOneBodyCountOnce",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
                 BodyDef d = boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey);
                 // The boxes span x from -0.65 to -0.15 and from 0.15 to 0.65, both inside the
                 // trigger; counting by shape would give 20 stays.
                 d.shapes = {{BoxShape{{0.25f, 0.25f, 0.25f}}, at(-0.4f, 0, 0)},
                             {BoxShape{{0.25f, 0.25f, 0.25f}}, at(0.4f, 0, 0)}};
                 s.body = s.world.createBody(d);
             },
             nothing,
             {1},
             10},
        Case{"TwoShapesOfOneTriggerCountOnce",
             [](Scene& s) {
                 BodyDef t = boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey);
                 // The halves span x from -0.9 to 0.1 and from -0.1 to 0.9, so the body, from
                 // -0.25 to 0.25, touches both at once.
                 t.shapes = {{BoxShape{{0.5f, 1, 1}}, at(-0.4f, 0, 0)},
                             {BoxShape{{0.5f, 1, 1}}, at(0.4f, 0, 0)}};
                 s.trigger = s.world.createBody(t);
                 s.body = s.world.createBody(
                     boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey));
             },
             nothing,
             {1},
             10},
        Case{"KinematicBodyIsReported",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
                 s.body = s.world.createBody(
                     boxBody(BodyKind::Kinematic, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey));
             },
             nothing,
             {1},
             10},
        Case{"StaticBodyIsNotReported",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
                 s.body = s.world.createBody(
                     boxBody(BodyKind::Static, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey));
             },
             nothing,
             {},
             0},
        Case{"AnotherTriggerIsNotReported",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(0, 0, 0), kTriggerKey));
                 // Here the "body" is itself a trigger; two overlapping volumes give no events for
                 // either.
                 s.body = s.world.createBody(
                     boxBody(BodyKind::Trigger, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey));
             },
             nothing,
             {},
             0},
        Case{"TriggerMovedOntoTheBodyAfterStep5",
             [](Scene& s) {
                 s.trigger =
                     s.world.createBody(boxBody(BodyKind::Trigger, {1, 1, 1}, at(20, 0, 0), kTriggerKey));
                 s.body = s.world.createBody(
                     boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 0, 0), kBodyKey));
             },
             [](Scene& s, int step) {
                 // Moving the trigger rather than the body must start a pair too: it now spans x
                 // from -0.5 to 1.5, around the resting body, for steps 6 to 10.
                 if (step == 5) s.world.setPose(s.trigger, at(0.5f, 0, 0));
             },
             {6},
             5},
        Case{"TriggerDestroyedAfterStep2",
             restingBox,
             [](Scene& s, int step) {
                 // The scene keeps the destroyed trigger's id, which is still compared with the
                 // events recorded in steps 1 and 2.
                 if (step == 2) s.world.destroyBody(s.trigger);
             },
             {1},
             2}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(TriggerEvents, NothingHappensWhileTheWorldIsNotAdvanced) {
    Scene scene;
    restingBox(scene);
    // advance() returns the number of steps it ran; a zero, negative, NaN or infinite delta must
    // run none.
    for (float delta :
         {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(scene.world.advance(delta), 0) << delta;
        EXPECT_TRUE(scene.world.events().empty());
    }
    EXPECT_EQ(scene.world.stepCount(), 0u);
    // One full step's time gives exactly one step, so the refused deltas left nothing behind: a
    // remembered -0.02 would have cancelled this one.
    EXPECT_EQ(scene.world.advance(0.02f), 1);
    ASSERT_EQ(scene.world.events().size(), 2u);
    EXPECT_EQ(scene.world.advance(0.0f), 0);
    EXPECT_TRUE(scene.world.events().empty()) << "a frame without a step delivers nothing again";
}

TEST(TriggerEvents, ADisabledBodyAtRestInsideATriggerStillEndsItsPair) {
    // The body falls asleep inside the trigger; disabling it must still end the pair.
    World world;
    world.createBody(groundBody(1));
    // The volume reaches from y = -1 to 3 and so overlaps the ground slab as well; the counts
    // below hold only because a static body is not reported.
    const BodyId trigger = world.createBody(boxBody(BodyKind::Trigger, {2, 2, 2}, at(0, 1, 0), kTriggerKey));
    const BodyId body =
        world.createBody(boxBody(BodyKind::Dynamic, {0.25f, 0.25f, 0.25f}, at(0, 0.25f, 0), kBodyKey));
    Recorder rec{world};
    rec.run(200);
    EXPECT_EQ(rec.count(EventKind::TriggerEnter), 1);
    EXPECT_EQ(rec.count(EventKind::TriggerStay), 200) << "a sleeping body stays in its trigger";
    world.setEnabled(body, false);
    // Dropping the recorded steps makes the counts below cover only what happens after the body
    // was disabled.
    rec.steps.clear();
    rec.run(5);
    EXPECT_EQ(rec.count(EventKind::TriggerStay), 0);
    world.setEnabled(body, true);
    rec.run(1);
    // The count is 1 and not 2 because the first entry was cleared; enabling the body again starts
    // a new pair on the very next step.
    EXPECT_EQ(rec.count(EventKind::TriggerEnter), 1);
    EXPECT_TRUE(world.isValid(trigger));
}

}  // namespace
