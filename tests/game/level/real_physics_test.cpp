// The level's rules with real physics under them: the truck is driven through the driving input down a
// road, into tagged volumes and against solid bodies, with its cargo loose on the bed. Every contact the
// rules see comes from the physics world.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

#include "driving_level.hpp"

namespace {

using namespace leveltest;
using eng::ContactKind;
using eng::Vec3;

constexpr eng::DriveCommand kCruise{.throttle = 0.6f};

// After time has stopped, a pickup and a hazard put right around the truck register nothing, and nothing
// moves: with time stopped no physics step runs.
void expectNothingFurtherRegisters(DrivingLevel& d) {
    const auto poses = d.poseBytes();
    const auto steps = eng::physics().stepCount();
    const std::string reason = d.rig.failReason->text;
    const float coins = PlayerScript::coins;
    const Vec3 at = d.truckAt();
    eng::GameObject& coin = d.volume("coin", at, {8, 6, 8});
    d.volume("water", at, {9, 6, 9});
    d.drive(2, {.throttle = 1, .steer = 0.5f});
    EXPECT_EQ(eng::physics().stepCount(), steps);
    EXPECT_TRUE(coin.activeSelf()) << "not collected";
    EXPECT_EQ(PlayerScript::coins, coins);
    EXPECT_EQ(d.rig.failReason->text, reason);
    EXPECT_EQ(d.poseBytes(), poses) << "the truck and its cargo stand frozen";
}

TEST(RealPhysics, DrivingThroughPickupsCountsEachOnceAndHidesIt) {
    DrivingLevel d;
    eng::GameObject& coin = d.across("coin", 20);
    eng::GameObject& checkpoint = d.across("checkpoint", 35);
    eng::GameObject& timer = d.across("timer", 50);
    ASSERT_EQ(PlayerScript::coins, 0);

    // Drive frame by frame, watching the countdown for the timer pickup's 5 seconds.
    eng::input().setDrive(eng::DriveSeat::Script, kCruise);
    int jumps = 0;
    float jump = 0;
    while (d.truckAt().x > -70 && d.app().time().time < 30) {
        const float before = d.rig.countdown->timer;
        d.app().frame(kFrame);
        const float change = d.rig.countdown->timer - before;
        if (change > 0) {
            ++jumps;
            jump = change;
        }
    }
    ASSERT_LT(d.truckAt().x, -70);
    EXPECT_EQ(PlayerScript::coins, 10);
    EXPECT_EQ(PlayerScript::checkPoint, 1);
    EXPECT_EQ(jumps, 1);
    EXPECT_NEAR(jump, 5 - kFrame, 1e-4) << "5 seconds, less the frame's own";
    for (eng::GameObject* v : {&coin, &checkpoint, &timer}) {
        EXPECT_FALSE(v->activeSelf()) << v->name();
        EXPECT_EQ(d.truckHeard->count(ContactKind::TriggerEnter, v->name()), 1) << v->name();
        EXPECT_EQ(d.truckHeard->count(ContactKind::TriggerStay, v->name()), 0)
            << v->name() << " hidden in its entry";
    }
    EXPECT_EQ(d.rig.pickSound->playCount(), 3u);
    EXPECT_EQ(d.rig.coinsText->text, "10");
    EXPECT_EQ(d.rig.checksText->text, "1");
    EXPECT_EQ(d.cargoOnBed(), 6);
    EXPECT_FALSE(d.rig.failed());
    EXPECT_EQ(d.app().faultCount(), 0u);
}

// The level's gate barrier stands across the road; only the gate volume before it opens it.
class Gate : public testing::TestWithParam<bool> {};

TEST_P(Gate, VolumeRaisesTheBarrierAndLetsTheTruckThroughElseTheBarrierStopsIt) {
    const bool withVolume = GetParam();
    constexpr float kBarrierX = -70;
    DrivingLevel d({.barrierAt = kBarrierX});
    eng::GameObject* gate = withVolume ? &d.across("gate", 25) : nullptr;
    const eng::phys::BodyId barrierBody = eng::physics().bodyOf(*d.barrier);
    ASSERT_TRUE(barrierBody);
    EXPECT_NEAR(eng::physics().world().pose(barrierBody)->position.y, 1.5, 1e-4);

    d.driveUntil(
        kCruise, [&] { return d.truckAt().x < kBarrierX - 15; }, 20);
    if (withVolume) {
        EXPECT_FALSE(gate->activeSelf());
        EXPECT_FALSE(GateOpen::isGate) << "taken by the gate's poll";
        EXPECT_TRUE(d.rig.gateAnims[0]->enabled());
        for (std::size_t i = 1; i < d.rig.gateAnims.size(); ++i)
            EXPECT_FALSE(d.rig.gateAnims[i]->enabled()) << i;
        EXPECT_TRUE(d.rig.gateAnims[0]->finished());
        // The barrier's body went up with the animated gate.
        EXPECT_NEAR(d.barrier->transform().position().y, 6.5, 1e-4);
        EXPECT_NEAR(eng::physics().world().pose(barrierBody)->position.y, 6.5, 1e-4);
        EXPECT_LT(d.truckAt().x, kBarrierX - 15) << "through the opened gate";
        EXPECT_EQ(d.cargoOnBed(), 6) << "its load with it";
        EXPECT_EQ(d.truckHeard->count(ContactKind::CollisionEnter, "Barrier"), 0);
        EXPECT_EQ(d.rig.pickSound->playCount(), 0u) << "a gate makes no pickup sound";
    } else {
        EXPECT_FALSE(d.rig.gateAnims[0]->enabled());
        // (Pressed against it, the contact comes and goes, so it may be heard more than once.)
        EXPECT_GE(d.truckHeard->count(ContactKind::CollisionEnter, "Barrier"), 1);
        EXPECT_GT(d.truckAt().x, kBarrierX) << "stopped by the closed gate";
        EXPECT_LT(d.truckAt().x, kBarrierX + 5);
    }
    EXPECT_FALSE(d.rig.failed());
}

INSTANTIATE_TEST_SUITE_P(Both, Gate, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Entered" : "NotEntered"; });

// A hazard on or beside the road, how the truck meets it, and the reason the level fails with.
struct HazardCase {
    std::string name, tag;
    std::function<void(DrivingLevel&)> place;
    eng::DriveCommand drive;
    std::string_view reason;
    double delay;  // of the failure after the contact, in seconds of game time
};
void PrintTo(const HazardCase& c, std::ostream* os) {
    *os << c.name;
}

class Hazard : public testing::TestWithParam<HazardCase> {};

TEST_P(Hazard, FailsTheLevelWithItsReasonAndTimeStops) {
    const HazardCase& c = GetParam();
    DrivingLevel d;
    c.place(d);
    double contactAt = -1;
    const int frames = d.driveUntil(
        c.drive,
        [&] {
            for (const Heard::Entry& e : d.truckHeard->entries)
                if (contactAt < 0 && e.other.rfind(c.tag + "#", 0) == 0) contactAt = e.time;
            return d.rig.failed();
        },
        20);
    ASSERT_GT(frames, 0) << "never failed";
    ASSERT_GE(contactAt, 0);
    EXPECT_EQ(d.rig.failReason->text, c.reason);
    EXPECT_EQ(d.app().timeScale(), 0);
    EXPECT_GE(d.app().time().time - contactAt, c.delay - 1e-6);
    EXPECT_LT(d.app().time().time - contactAt, c.delay + kFrame + 1e-6);
    EXPECT_FALSE(d.rig.completed());
    expectNothingFurtherRegisters(d);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Hazard,
    testing::Values(
        // Off the road to the left (+z), into the ground volume beside it.
        HazardCase{"Ground",
                   "ground",
                   [](DrivingLevel& d) {
                       d.volume("ground", {-45, 0, DrivingLevel::kRoadHalfWidth + 3.5f}, {70, 2, 5});
                   },
                   {.throttle = 0.5f, .steer = -0.25f},
                   PlayerScript::kGroundReason,
                   0},
        HazardCase{"Water", "water", [](DrivingLevel& d) { d.across("water", 30, 10); }, kCruise,
                   PlayerScript::kWaterReason, 0},
        HazardCase{"Fire", "fire", [](DrivingLevel& d) { d.across("fire", 30); }, kCruise,
                   PlayerScript::kFireReason, PlayerScript::kFireDelay},
        HazardCase{"Stone", "stone",
                   [](DrivingLevel& d) {
                       d.solid("stone", {d.truckAt().x - 30, 1, 0.5f}, {1, 2, 3});
                   },
                   kCruise, PlayerScript::kStoneReason, 0}),
    [](const auto& info) { return info.param.name; });

TEST(RealPhysics, AFireShowsAtOnceAndTheTruckDrivesOnUntilTheLevelFailsTwoSecondsLater) {
    DrivingLevel d;
    eng::GameObject& fire = d.across("fire", 30);
    ASSERT_GT(d.driveUntil(
                  kCruise, [&] { return d.rig.fireObj->activeSelf(); }, 20),
              0);
    const double shownAt = d.app().time().time;
    const float x = d.truckAt().x;
    d.run(1.5);
    EXPECT_FALSE(d.rig.failed());
    EXPECT_EQ(d.app().timeScale(), 1);
    EXPECT_TRUE(fire.activeSelf()) << "the fire volume stays";
    EXPECT_LT(d.truckAt().x, x - 5) << "still driving";
    ASSERT_GT(runUntil(
                  d.app(), [&] { return d.rig.failed(); }, 60),
              0);
    EXPECT_NEAR(d.app().time().time - shownAt, 2, kFrame + 1e-6);
    EXPECT_EQ(d.rig.failReason->text, PlayerScript::kFireReason);
    EXPECT_EQ(d.truckHeard->count(ContactKind::TriggerEnter, fire.name()), 1);
}

// The finish: a "comp2" volume counts only once the truck has been in a "comp1" volume. Then the fill
// grows on every step the truck stands in it, and the level completes 3 seconds after the first.
class Finish : public testing::TestWithParam<bool> {};

TEST_P(Finish, Comp1ThenComp2CompletesTheLevelThreeSecondsLater) {
    const bool stand = GetParam();
    DrivingLevel d;
    d.across("comp2", 15);  // before comp1: no effect
    d.across("comp1", 30);
    eng::GameObject& finish = d.across("comp2", 70, 30);
    auto& heard = finish.addComponent<Heard>();

    ASSERT_GT(d.driveUntil(kCruise, [&] { return d.truckAt().x < -25; }), 0);
    EXPECT_EQ(d.rig.completeImg->fillAmount(), 0) << "the first comp2 came before comp1";
    EXPECT_GE(d.truckHeard->count(ContactKind::TriggerStay, "comp2#1"), 1);

    ASSERT_GT(d.driveUntil(kCruise, [&] { return d.rig.completeImg->fillAmount() > 0; }), 0);
    const double firstAt = heard.first(ContactKind::TriggerStay, "Truck")->time;
    if (stand) eng::input().setDrive(eng::DriveSeat::Script, {.brake = 1});  // brake to a stop inside the finish
    ASSERT_GT(runUntil(
                  d.app(), [&] { return d.rig.completed(); }, 400),
              0);
    EXPECT_EQ(d.app().timeScale(), 0);
    EXPECT_GE(d.app().time().time - firstAt, 3 - 1e-6);
    EXPECT_LT(d.app().time().time - firstAt, 3 + kFrame + 1e-6);

    // One growth per step in the volume, and only while in it.
    const int stays = heard.count(ContactKind::TriggerStay, "Truck");
    float expected = 0;
    for (int i = 0; i < stays; ++i) expected += PlayerScript::kFillStep;
    EXPECT_FLOAT_EQ(d.rig.completeImg->fillAmount(), expected);
    if (stand) {
        EXPECT_GE(stays, 150) << "every step of the 3 seconds";
        EXPECT_NEAR(d.speed(), 0, 0.05);
    } else {
        EXPECT_LT(stays, 150) << "it left the finish before completion";
        EXPECT_LT(d.truckAt().x, finish.transform().position().x - 15 - 5);
    }
    EXPECT_FALSE(d.rig.failed());
    EXPECT_EQ(d.cargoOnBed(), 6);
    expectNothingFurtherRegisters(d);
}

INSTANTIATE_TEST_SUITE_P(Both, Finish, testing::Values(true, false), [](const auto& info) {
    return info.param ? "StandingInComp2" : "DrivingThroughComp2";
});

TEST(RealPhysics, CargoRidesAGentleDrive) {
    DrivingLevel d;
    EXPECT_EQ(d.cargoOnBed(), 6);
    d.drive(5, {.throttle = 0.5f});
    d.drive(1.5, {.throttle = 0.5f, .steer = 0.15f});
    d.drive(3, {.throttle = 0.5f, .steer = -0.15f});
    d.drive(1.5, {.throttle = 0.5f, .steer = 0.15f});
    EXPECT_GT(d.speed(), 10.0f);
    d.drive(4, {.brake = 1});
    EXPECT_NEAR(d.speed(), 0, 0.05);
    EXPECT_LT(d.truckAt().x, -80);
    EXPECT_EQ(d.cargoOnBed(), 6);
    EXPECT_EQ(d.groundHeard->count(ContactKind::CollisionEnter, "crate"), 0);
    EXPECT_FALSE(d.rig.failed());
}

TEST(RealPhysics, AHardSwerveThrowsTheCargoOffAndTheCrateThatLandsOnTheGroundFailsTheLevel) {
    DrivingLevel d;
    ASSERT_GT(d.driveUntil({.throttle = 1}, [&] { return d.speed() > 15; }), 0);
    ASSERT_EQ(d.cargoOnBed(), 6);
    d.drive(1.5, {.steer = 1});
    ASSERT_GT(d.driveUntil(
                  {.steer = -1}, [&] { return d.rig.failed(); }, 5),
              0);
    EXPECT_EQ(d.rig.failReason->text, TerrainCollusion::kReason);
    EXPECT_EQ(d.app().timeScale(), 0);
    EXPECT_LT(d.cargoOnBed(), 6);
    // The level failed on the first crate to touch the ground body, which lies off the road.
    const Heard::Entry* first = d.groundHeard->first(ContactKind::CollisionEnter, "crate");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->time, d.app().time().time);
    eng::GameObject* crate = d.cargoSet->find(first->other);
    ASSERT_NE(crate, nullptr);
    EXPECT_GT(std::fabs(crate->transform().position().z), DrivingLevel::kRoadHalfWidth);
    EXPECT_LT(crate->transform().position().y, 1);
    const int hits = d.groundHeard->count(ContactKind::CollisionEnter, "crate");
    expectNothingFurtherRegisters(d);
    EXPECT_EQ(d.groundHeard->count(ContactKind::CollisionEnter, "crate"), hits);
}

TEST(RealPhysics, ACrateOnTheRoadIsNoLossAndOneOnTheGroundBodyIs) {
    DrivingLevel d;
    auto drop = [&](Vec3 at) -> eng::GameObject& {
        eng::GameObject& c = d.rig.tagged("Cargo");
        c.transform().setPosition(at);
        c.addComponent<eng::Rigidbody>().mass = 60;
        c.addComponent<eng::BoxCollider>().size = {0.9f, 0.9f, 0.9f};
        return c;
    };
    drop({-10, 2, 2});  // on the road
    d.run(2);
    EXPECT_FALSE(d.rig.failed());
    EXPECT_EQ(d.groundHeard->count(ContactKind::CollisionEnter, "Cargo"), 0);
    // Untagged things falling on the ground body are no loss either.
    eng::GameObject& box = drop({-10, 2, 9});
    box.setTag("Untagged");
    d.run(2);
    EXPECT_EQ(d.groundHeard->count(ContactKind::CollisionEnter, box.name()), 1);
    EXPECT_FALSE(d.rig.failed());
    drop({-10, 2, -9});  // beside the road
    ASSERT_GT(runUntil(
                  d.app(), [&] { return d.rig.failed(); }, 120),
              0);
    EXPECT_EQ(d.rig.failReason->text, TerrainCollusion::kReason);
    EXPECT_EQ(d.app().timeScale(), 0);
}

TEST(RealPhysics, ALaneChangeAtSpeedMovesTheTruckThreeAlongZAndItsCargoComesAlong) {
    DrivingLevel d;
    d.drive(4, {.throttle = 0.6f});
    d.drive(0.5, {.throttle = 0.2f});
    ASSERT_GT(d.speed(), 6.0f);
    const Vec3 before = d.truckAt();
    const float speed = d.speed();
    std::vector<Vec3> cargoAt, cargoVelocity;
    for (eng::GameObject* c : d.cargo) {
        cargoAt.push_back(c->transform().position());
        cargoVelocity.push_back(c->getComponent<eng::Rigidbody>()->velocity());
    }

    d.lanes->LeftBtn();
    const Vec3 after = d.truckAt();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z + 3.0f);
    EXPECT_EQ(d.speed(), speed) << "its velocity kept";
    for (std::size_t i = 0; i < d.cargo.size(); ++i) {
        const Vec3 p = d.cargo[i]->transform().position();
        EXPECT_NEAR((p - (cargoAt[i] + Vec3{0, 0, 3})).length(), 0, 1e-4) << d.cargo[i]->name();
        EXPECT_EQ(d.cargo[i]->getComponent<eng::Rigidbody>()->velocity(), cargoVelocity[i])
            << d.cargo[i]->name();
        const eng::phys::Pose body = *eng::physics().world().pose(eng::physics().bodyOf(*d.cargo[i]));
        EXPECT_NEAR((body.position - p).length(), 0, 1e-4) << "its body moved with it";
    }
    d.drive(3, {.throttle = 0.2f});
    EXPECT_NEAR(d.truckAt().z, before.z + 3, 0.3) << "it drives on in the left lane";
    EXPECT_EQ(d.cargoOnBed(), 6) << "still on the bed";

    // Back across the centre to the right lane, the load with it.
    d.lanes->RightBtn();
    d.drive(0.5, {.throttle = 0.2f});
    d.lanes->RightBtn();
    d.drive(3, {.throttle = 0.2f});
    EXPECT_NEAR(d.truckAt().z, before.z - 3, 0.3);
    EXPECT_TRUE(d.lanes->right);
    EXPECT_EQ(d.cargoOnBed(), 6);
    EXPECT_EQ(d.groundHeard->count(ContactKind::CollisionEnter, "crate"), 0);
    EXPECT_FALSE(d.rig.failed());
}

// One way of steering right, held for a moment and then let go.
struct Steer {
    const char* name;
    std::function<void(DrivingLevel&)> hold, release;
};

void turnWheelRight(DrivingLevel& d) {
    const eng::Vec2 c = drivespot::wheel.center();
    eng::input().setPointerHeld(true);
    for (int deg = 0; deg <= 120; deg += 10) {
        const float a = static_cast<float>(deg - 90) * eng::kDegToRad;
        eng::input().setPointer({c.x + 90 * std::cos(a), c.y + 90 * std::sin(a)});
        d.app().frame(kFrame);
    }
}

const Steer kTilt{"tilt",
                  [](DrivingLevel&) {
                      eng::input().setAcceleration({0.3f, 0, -0.95f});
                  },
                  [](DrivingLevel&) {
                      eng::input().setAcceleration({0, 0, -1});
                  }};
const Steer kTouch{"touch", [](DrivingLevel&) { eng::ui().pointerDown(drivespot::right.center()); },
                   [](DrivingLevel&) { eng::ui().pointerUp(drivespot::right.center()); }};
const Steer kWheel{"wheel", turnWheelRight, [](DrivingLevel&) { eng::input().setPointerHeld(false); }};

// Holds the control for 0.8 s at 6 m/s and gives the degrees the truck turned right meanwhile. Each is
// measured from the middle of the road, heading down it, so no turn before leaves the truck running off
// the road's edge (and jolting round) in the next.
float turnBy(DrivingLevel& d, const Steer& s) {
    eng::Transform& t = d.rig.truck->transform();
    const float v = d.speed();
    t.setPose({t.position().x, t.position().y, 0}, eng::Quat::euler(0, -90, 0));
    eng::physics().world().setLinearVelocity(d.controller->truck()->body(), {-v, 0, 0});
    eng::physics().world().setAngularVelocity(d.controller->truck()->body(), {});
    d.cruise(1, 6);  // running straight first
    const float before = d.headingRight();
    s.hold(d);
    d.cruise(0.8, 6);
    s.release(d);
    d.cruise(0.5, 6);
    return d.headingRight() - before;
}

TEST(RealPhysics, TheSchemeButtonSwitchesTheControllerAndTheTruckSteersByThatSchemesControl) {
    DrivingLevel d;
    ASSERT_EQ(d.controller->scheme(), vehicle::SteeringScheme::Touch);
    d.cruise(2, 6);
    struct Step {
        eng::GameObject* button;
        vehicle::SteeringScheme scheme;
        const Steer* steers;
    };
    const Step steps[] = {
        {d.steerBtn, vehicle::SteeringScheme::Wheel, &kWheel},
        {d.tiltBtn, vehicle::SteeringScheme::Tilt, &kTilt},
        {d.touchBtn, vehicle::SteeringScheme::Touch, &kTouch},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.steers->name);
        ASSERT_TRUE(step.button->activeSelf());
        press(d.app(), drivespot::scheme.center());
        EXPECT_EQ(d.controller->scheme(), step.scheme);
        EXPECT_FALSE(step.button->activeSelf());
        for (const Steer* other : {&kTilt, &kTouch, &kWheel}) {
            if (other == step.steers) continue;
            EXPECT_NEAR(turnBy(d, *other), 0, 0.5) << other->name << " does not steer";
        }
        EXPECT_GT(turnBy(d, *step.steers), 8.0f) << "it steers";
        // The scripted drive steers in every scheme: back towards the road's heading.
        const float before = d.headingRight();
        d.cruise(0.8, 6, -0.5f);
        d.cruise(0.5, 6);
        EXPECT_LT(d.headingRight() - before, -8.0f) << "the scripted drive steers";
    }
    EXPECT_TRUE(d.steerBtn->activeSelf()) << "round the cycle";
    EXPECT_FALSE(d.rig.failed());
    EXPECT_EQ(d.cargoOnBed(), 6);
    EXPECT_EQ(d.app().faultCount(), 0u);
}

// The same drive with cargo, lane change and swerve included, twice: the truck and its load end in the
// same place to the last bit.
std::vector<unsigned char> driveOnce(std::string& outcome) {
    DrivingLevel d;
    d.across("coin", 20);
    d.drive(3, {.throttle = 0.7f});
    d.lanes->LeftBtn();
    d.drive(1.5, {.throttle = 0.7f, .steer = 0.2f});
    d.drive(1, {.throttle = 1, .steer = -1});
    d.drive(2, {.brake = 0.5f, .steer = 0.6f});
    outcome = d.rig.failReason->text + "|" + std::to_string(PlayerScript::coins) + "|" +
              std::to_string(eng::physics().stepCount()) + "|" + std::to_string(d.cargoOnBed());
    return d.poseBytes();
}

TEST(RealPhysics, TwoIdenticalDrivesWithCargoEndBitIdentical) {
    std::string a, b;
    const auto first = driveOnce(a);
    const auto second = driveOnce(b);
    EXPECT_EQ(a, b);
    ASSERT_EQ(first.size(), 7 * 7 * sizeof(float));
    EXPECT_EQ(first, second);
}

}  // namespace
