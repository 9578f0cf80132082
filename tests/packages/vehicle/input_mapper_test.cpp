// The controls the player uses, mapped to the truck's input for the steering scheme in force.
#include "packages/vehicle/input_mapper.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "packages/vehicle/vehicle_controller.hpp"
#include "truck_fixture.hpp"

namespace {

using namespace vehicle;

// Checks how the mapper turns the player's controls into throttle, brake and steer, first with a
// bare InputMapper and fixed frame times, then through a VehicleController that picks the scheme
// and hands the command to a truck on a flat road. The mapper keeps the wheel's angle and the
// buttons' gradual steering from call to call, so tests of settled values start a fresh one, while
// tests of timing reuse one and depend on the order of their calls. Of the two switches the wheel
// beats tilt, and neither means touch.
TEST(SteeringScheme, FollowsTheTwoSwitchesAndTheWheelWins) {
    EXPECT_EQ(schemeFor(true, false), SteeringScheme::Wheel);
    EXPECT_EQ(schemeFor(false, true), SteeringScheme::Tilt);
    EXPECT_EQ(schemeFor(false, false), SteeringScheme::Touch);
    EXPECT_EQ(schemeFor(true, true), SteeringScheme::Wheel);
}

// One frame of 1/60 s after `frames` frames of the same controls, from a fresh mapper.
eng::DriveCommand settle(const PlayerControls& c, SteeringScheme scheme, float speed = 0, int frames = 120) {
    // A mapper of its own for each call, so no steering is left over from an earlier case. The
    // default 120 frames make 2 s, well past the 0.4 s a button or key needs to reach full lock
    // (0.2 at once, then 2 a second).
    InputMapper m;
    eng::DriveCommand out;
    for (int i = 0; i < frames; ++i) out = m.update(c, scheme, speed, 1.0f / 60);
    return out;
}

struct MapCase {
    std::string name;
    SteeringScheme scheme;
    std::function<void(PlayerControls&)> set;
    float speed;  // the truck's forward speed
    // In the order throttle, brake, steer: throttle runs from -1 (reverse) to 1, brake from 0 to
    // 1, and steer from -1 (left) to 1 (right).
    eng::DriveCommand expected;
};
// GoogleTest finds this by the argument's type and prints the case's name in failures instead of
// its raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class Mapping : public testing::TestWithParam<MapCase> {};

TEST_P(Mapping, GivesTheInputOfTheSchemeInForce) {
    const MapCase& c = GetParam();
    PlayerControls controls;
    c.set(controls);
    const eng::DriveCommand in = settle(controls, c.scheme, c.speed);
    EXPECT_NEAR(in.throttle, c.expected.throttle, 1e-5f);
    EXPECT_NEAR(in.brake, c.expected.brake, 1e-5f);
    EXPECT_NEAR(in.steer, c.expected.steer, 1e-5f);
}

using S = SteeringScheme;
INSTANTIATE_TEST_SUITE_P(
    Schemes, Mapping,
    testing::Values(
        MapCase{"NothingHeld", S::Touch, [](PlayerControls&) {}, 0, {0, 0, 0}},
        MapCase{"WheelDraggedHalfway",
                S::Wheel,
                [](PlayerControls& c) {
                    c.wheelHeld = true;
                    // Full lock is at 180 degrees, so this gives 90 / 180 = 0.5 to the right.
                    c.wheelDragAngle = 90;
                },
                0,
                {0, 0, 0.5f}},
        MapCase{"WheelDraggedPastItsLock",
                S::Wheel,
                [](PlayerControls& c) {
                    c.wheelHeld = true;
                    // Held to the lock, this gives -1 and not -400 / 180 = -2.2.
                    c.wheelDragAngle = -400;
                },
                0,
                {0, 0, -1}},
        MapCase{"WheelIgnoredInTheTiltScheme",
                S::Tilt,
                [](PlayerControls& c) {
                    c.wheelHeld = true;
                    c.wheelDragAngle = 90;
                },
                0,
                {0, 0, 0}},
        MapCase{"TiltInsideTheDeadZone",
                S::Tilt,
                [](PlayerControls& c) { c.accelerometerX = 0.04f; },
                0,
                {0, 0, 0}},
        MapCase{"TiltHalfwayToFullLock",
                S::Tilt,
                [](PlayerControls& c) { c.accelerometerX = -0.25f; },
                0,
                {0, 0, -0.5f}},
        MapCase{
            "TiltBeyondFullLock", S::Tilt, [](PlayerControls& c) { c.accelerometerX = 0.9f; }, 0, {0, 0, 1}},
        MapCase{"TiltIgnoredInTheWheelScheme",
                S::Wheel,
                [](PlayerControls& c) { c.accelerometerX = 0.9f; },
                0,
                {0, 0, 0}},
        MapCase{"TiltIgnoredInTheTouchScheme",
                S::Touch,
                [](PlayerControls& c) { c.accelerometerX = 0.9f; },
                0,
                {0, 0, 0}},
        MapCase{"LeftButton", S::Touch, [](PlayerControls& c) { c.leftButton = true; }, 0, {0, 0, -1}},
        MapCase{"BothButtons",
                S::Touch,
                [](PlayerControls& c) { c.leftButton = c.rightButton = true; },
                0,
                {0, 0, 0}},
        MapCase{"ButtonsIgnoredInTheWheelScheme",
                S::Wheel,
                [](PlayerControls& c) { c.rightButton = true; },
                0,
                {0, 0, 0}},
        MapCase{
            "GasPedalInTheWheelScheme", S::Wheel, [](PlayerControls& c) { c.gasPedal = true; }, 0, {1, 0, 0}},
        MapCase{
            "GasPedalInTheTiltScheme", S::Tilt, [](PlayerControls& c) { c.gasPedal = true; }, 5, {1, 0, 0}},
        MapCase{
            "BrakePedalWhileRolling", S::Touch, [](PlayerControls& c) { c.brakePedal = true; }, 5, {0, 1, 0}},
        MapCase{"BrakePedalAtAStandstillReverses",
                S::Touch,
                [](PlayerControls& c) { c.brakePedal = true; },
                0.2f,
                {-1, 0, 0}},
        MapCase{"KeysInTheWheelScheme",
                S::Wheel,
                [](PlayerControls& c) { c.player.up = c.player.left = true; },
                0,
                {1, 0, -1}},
        MapCase{"KeysInTheTiltScheme",
                S::Tilt,
                [](PlayerControls& c) { c.player.down = c.player.right = true; },
                8,
                {0, 1, (4.6f / 8) * (4.6f / 8)}},  // less lock at 8 m/s
        MapCase{"TiltAndKeysTogether",
                S::Tilt,
                [](PlayerControls& c) {
                    // Tilt asks for 0.5 and the held key for -1 once it has built up; the two are
                    // added, which leaves -0.5.
                    c.accelerometerX = 0.25f;
                    c.player.left = true;
                },
                0,
                {0, 0, -0.5f}},
        MapCase{"GamepadInTheTouchScheme",
                S::Touch,
                [](PlayerControls& c) {
                    c.player = {0.7f, 0, -0.4f};
                },
                0,
                {0.7f, 0, -0.4f}},
        MapCase{"ScriptedInTheWheelScheme",
                S::Wheel,
                [](PlayerControls& c) {
                    c.scripted = {-0.5f, 0.25f, 0.75f};
                },
                0,
                {-0.5f, 0.25f, 0.75f}},
        MapCase{"ScriptedOutOfRangeIsClamped",
                S::Touch,
                [](PlayerControls& c) {
                    // Each value is held to its own range: 3 becomes 1, a brake of -1 becomes 0,
                    // and a steer of -9 becomes -1.
                    c.scripted = {3, -1, -9};
                },
                0,
                {1, 0, -1}},
        MapCase{"SourcesAddUpAndClamp",
                S::Touch,
                [](PlayerControls& c) {
                    c.gasPedal = true;
                    // Steer adds up to 0.6 + 1 = 1.6 and is then held to 1.
                    c.scripted = {1, 0, 0.6f};
                    c.rightButton = true;
                },
                0,
                {1, 0, 1}},
        MapCase{"StrongestBrakeWins",
                S::Touch,
                [](PlayerControls& c) {
                    c.player.brake = 0.3f;
                    // The brakes are not added: that would give 0.3 + 0.8 = 1.1, held to 1, where
                    // 0.8 is expected.
                    c.scripted.brake = 0.8f;
                },
                0,
                {0, 0.8f, 0}}),
    [](const testing::TestParamInfo<MapCase>& info) { return info.param.name; });

TEST(OnScreenWheel, SpringsBackWhenLetGo) {
    InputMapper m;
    PlayerControls c;
    c.wheelHeld = true;
    c.wheelDragAngle = 180;
    EXPECT_NEAR(m.update(c, S::Wheel, 0, 1.0f / 60).steer, 1.0f, 1e-6f);
    c.wheelHeld = false;
    const eng::DriveCommand half = m.update(c, S::Wheel, 0, 1.0f / 6);  // 540 degrees a second: 90 in a sixth
    EXPECT_NEAR(m.wheelAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(half.steer, 0.5f, 1e-5f);
    // At 540 degrees a second this frame could turn 540 degrees, but only 90 are left; the angle
    // must end at exactly 0 and not swing past it.
    m.update(c, S::Wheel, 0, 1.0f);
    EXPECT_EQ(m.wheelAngle(), 0.0f) << "and stops in the middle";
}

TEST(TouchButtons, SteerGraduallyAndStraightenFasterWhenLetGo) {
    InputMapper m;
    PlayerControls c;
    c.rightButton = true;
    // A fifth of the lock at once, then two fifths a second more.
    EXPECT_NEAR(m.update(c, S::Touch, 0, 0.1f).steer, 0.4f, 1e-5f);
    // Steering goes on at 2 a second: 0.2 + 2 * 0.1 = 0.4 after the first call and 0.6 after this
    // one.
    EXPECT_NEAR(m.update(c, S::Touch, 0, 0.1f).steer, 0.6f, 1e-5f);
    c.rightButton = false;
    EXPECT_NEAR(m.update(c, S::Touch, 0, 0.02f).steer, 0.2f, 1e-5f);  // back at 20 a second
    c.leftButton = true;  // the other way: straightens first at the faster rate
    // Straightening the last 0.2 takes 0.01 s; the remaining 0.001 s is not spent steering left,
    // or the result would already be below zero.
    EXPECT_NEAR(m.update(c, S::Touch, 0, 0.011f).steer, 0.0f, 1e-5f);
    // From the middle the first fifth is given again, now to the left: -(0.2 + 2 * 0.1) = -0.4.
    EXPECT_NEAR(m.update(c, S::Touch, 0, 0.1f).steer, -0.4f, 1e-5f);
}

TEST(PlayerSteering, AsksForLessLockAtSpeedAndATapIsASmallCorrection) {
    struct Case {
        const char* what;
        SteeringScheme scheme;
        std::function<void(PlayerControls&)> set;
        float speed, seconds, steer;
    };
    const auto keyRight = [](PlayerControls& c) { c.player.right = true; };
    const auto wheelFull = [](PlayerControls& c) {
        c.wheelHeld = true;
        c.wheelDragAngle = 180;
    };
    const auto tiltFull = [](PlayerControls& c) { c.accelerometerX = 0.45f; };
    const auto padFull = [](PlayerControls& c) { c.player.steer = 1; };
    // Up to 4.6 m/s full lock is allowed; above that it is scaled by (4.6 / speed) squared. At 9.2
    // m/s that is 0.25, and at -19 m/s, where only the size of the speed counts, 0.0586. The tap
    // builds up 0.2 + 2 * 0.2 = 0.6 and is scaled by 0.2116 to about 0.127. The gamepad's stick is
    // not scaled.
    for (const Case& c : {
             Case{"a key held, standing", S::Touch, keyRight, 0, 1, 1},
             Case{"a key held at 4.6 m/s", S::Touch, keyRight, 4.6f, 1, 1},
             Case{"a key held at 9.2 m/s", S::Touch, keyRight, 9.2f, 1, 0.25f},
             Case{"a key held at 19 m/s, backwards too", S::Touch, keyRight, -19, 1, 0.0586f},
             Case{"a 0.2 s tap at 10 m/s", S::Touch, keyRight, 10, 0.2f, 0.6f * 0.2116f},
             Case{"the wheel at full turn at 9.2 m/s", S::Wheel, wheelFull, 9.2f, 0.5f, 0.25f},
             Case{"full tilt at 9.2 m/s", S::Tilt, tiltFull, 9.2f, 0.5f, 0.25f},
             Case{"the gamepad's stick asks for what it asks", S::Touch, padFull, 11, 0.5f, 1},
         }) {
        SCOPED_TRACE(c.what);
        PlayerControls controls;
        c.set(controls);
        // Rounded, so that a product just under a whole number does not lose a frame: the tap
        // needs all 12, and one less would put it about 0.007 off, more than the tolerance.
        const eng::DriveCommand in = settle(controls, c.scheme, c.speed, static_cast<int>(std::lround(c.seconds * 60)));
        EXPECT_NEAR(in.steer, c.steer, 2e-3f);
    }
}

TEST(InputMapper, IgnoresAFrameTimeThatIsNotATime) {
    InputMapper m;
    PlayerControls c;
    c.rightButton = true;
    // Neither the gradual part nor the first fifth may be given when no valid time has passed,
    // though the button is held.
    EXPECT_EQ(m.update(c, S::Touch, 0, std::numeric_limits<float>::quiet_NaN()).steer, 0.0f);
    EXPECT_EQ(m.update(c, S::Touch, 0, -1).steer, 0.0f);
    // Infinity must count as no tilt; held to the range like a large tilt it would give full lock.
    // The right button is still down but does not count in the tilt scheme.
    c.accelerometerX = std::numeric_limits<float>::infinity();
    EXPECT_EQ(m.update(c, S::Tilt, 0, 0.1f).steer, 0.0f);
}

// ---- The controller on a truck ----

using namespace truck_test;

TEST(VehicleController, SwitchingTheSchemeChangesWhichControlSteers) {
    Road road;
    VehicleController controller(road.truck.get());
    // Several controls are held at once, each with its own steer: tilt 1, left button -1, wheel 90
    // / 180 = 0.5. The value that comes out therefore tells which one was used.
    controller.controls.accelerometerX = 0.45f;
    controller.controls.leftButton = true;
    controller.controls.wheelHeld = true;
    controller.controls.wheelDragAngle = 90;

    struct Row {
        bool wheel, tilt;
        SteeringScheme scheme;
        float steer;
    };
    for (const Row& r : {Row{true, false, S::Wheel, 0.5f}, Row{false, true, S::Tilt, 1.0f},
                         Row{false, false, S::Touch, -1.0f}, Row{true, true, S::Wheel, 0.5f}}) {
        controller.steeringWheelMode = r.wheel;
        controller.accelerometerSteering = r.tilt;
        EXPECT_EQ(controller.scheme(), r.scheme);
        // The controller is kept from row to row, so a second of frames gives the left button time
        // to reach full lock.
        for (int i = 0; i < 60; ++i) controller.update(1.0f / 60);
        EXPECT_NEAR(controller.driveInput().steer, r.steer, 1e-5f) << r.wheel << r.tilt;
        EXPECT_EQ(road.truck->input(), controller.driveInput()) << "handed to the truck";
    }
}

TEST(VehicleController, DrivesATruckWithItsCargoAroundACourseOnScriptedInput) {
    Road road(true);
    VehicleController controller(road.truck.get());
    controller.steeringWheelMode = true;
    auto hold = [&](eng::DriveCommand in, float seconds) {
        controller.controls.scripted = in;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            // The controller comes first so that the step uses this frame's command; run(1/60)
            // rounds to exactly one world frame.
            controller.update(1.0f / 60);
            road.run(1.0f / 60);
        }
    };
    hold({0.6f, 0, 0}, 6);
    const float cruising = controller.speed();
    hold({0.4f, 0, -0.25f}, 4);
    hold({0.4f, 0, 0.25f}, 4);
    hold({0, 0.7f, 0}, 6);
    EXPECT_GT(cruising, 7.0f);
    EXPECT_LT(std::fabs(controller.speed()), 0.05f);
    EXPECT_GT(road.truck->pose().position.z, 60.0f);
    EXPECT_EQ(road.cargoOnBed(), 6);
}

TEST(VehicleController, DrivesOnThePedalsAndButtonsOfTheTouchScheme) {
    Road road;
    VehicleController controller(road.truck.get());
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            controller.update(1.0f / 60);
            road.run(1.0f / 60);
        }
    };
    controller.controls.gasPedal = true;
    frames(180);
    EXPECT_GT(controller.speed(), 5.0f);
    controller.controls.rightButton = true;
    const Vec3 before = road.truck->forward();
    frames(60);
    // Both directions are nearly level unit vectors, so y of the cross product is about the sine
    // of the angle between them. With y up and the truck facing +z, right is -x and the sine comes
    // out negative: -0.15 is about 9 degrees.
    EXPECT_LT(before.cross(road.truck->forward()).y, -0.15f) << "turned right";
    // Lets go of the gas pedal and the button, so that only the brake pedal acts over the next 4
    // s.
    controller.controls = {};
    controller.controls.brakePedal = true;
    frames(240);
    EXPECT_LT(controller.speed(), -0.5f) << "stopped, then the brake pedal reversed";
}

}  // namespace
