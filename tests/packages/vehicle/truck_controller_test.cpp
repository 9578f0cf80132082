// The truck controller as a component: it puts the raycast truck into the scene's physics on its object and
// drives it from the frame's controls, for the steering scheme its two switches select.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

#include "controller_scene.hpp"

namespace {

using namespace controller_test;
using vehicle::SteeringScheme;

// Drives the controller through whole application frames: each test builds a ControllerScene, sets
// drive commands, tilt, pointer or on-screen buttons, runs for some time, and reads back the
// truck's speed, position or heading. Two tables cross the ways of working the pedals and of
// steering with the three schemes; single tests cover scheme switches, dragging the wheel, moving,
// hiding and reloading the truck, and a stopped time scale. Input stays set until it is changed,
// so a test lets go of one control before it relies on another.
TEST(TruckController, PutsTheTruckOnItsObjectAndPosesItAndItsDrawnWheelsFromThePhysics) {
    ControllerScene s({.at = {5, 0, -7}, .yaw = 30});
    const phys::BodyId body = physics().bodyOf(*s.truck);
    ASSERT_TRUE(body);
    EXPECT_EQ(body, s.controller->truck()->body());
    // Settled on its springs where it was placed, its origin on the road.
    EXPECT_NEAR(s.position().x, 5, 0.05);
    EXPECT_NEAR(s.position().y, 0, 0.05);
    EXPECT_NEAR(s.position().z, -7, 0.05);
    EXPECT_NEAR(s.turnedRight(30), 0, 0.5);
    EXPECT_NEAR(s.speed(), 0, 0.01);

    s.drive(2, {.throttle = 1});
    // The object follows the body after every step, and the drawn wheels follow the vehicle's wheels.
    const phys::Pose p = *physics().world().pose(body);
    const Vec3 shown = s.truck->transform().position();
    // Compared bit by bit: the object must take the body's position as it is, while the drawn
    // wheels may differ by rounding.
    EXPECT_EQ(std::memcmp(&p.position, &shown, sizeof(Vec3)), 0);
    for (int i = 0; i < 6; ++i) {
        const phys::Pose w = s.controller->truck()->wheelPose(i);
        EXPECT_NEAR(
            (s.drawnWheels[static_cast<std::size_t>(i)]->transform().position() - w.position).length(), 0,
            1e-4)
            << "wheel " << i;
        EXPECT_NEAR(w.position.y, 0.5, 0.05) << "wheel " << i << " stands on the road";
    }
}

// A way of working the pedals, and what it is when let go. The brake pedal and the down key reverse once
// the truck has stopped; a scripted or gamepad brake only holds it.
struct PedalCase {
    std::string name;
    std::function<void(ControllerScene&)> gas, brake, release;
    bool brakeReverses;
};
void PrintTo(const PedalCase& c, std::ostream* os) {
    *os << c.name;
}

class Pedals : public testing::TestWithParam<std::tuple<PedalCase, SteeringScheme>> {};

TEST_P(Pedals, DriveAndStopTheTruckInEveryScheme) {
    const auto& [c, scheme] = GetParam();
    // With neither switch on the scheme is touch, so these two comparisons can select any of the
    // three; the assertion below stops the test if they did not.
    ControllerScene s(
        {.wheelMode = scheme == SteeringScheme::Wheel, .accelerometer = scheme == SteeringScheme::Tilt});
    ASSERT_EQ(s.controller->scheme(), scheme);
    c.gas(s);
    s.run(3);
    EXPECT_GT(s.speed(), 6.0f);
    EXPECT_GT(s.position().z, 8.0f);
    EXPECT_NEAR(s.turnedRight(), 0, 0.5) << "straight ahead";
    // Let go first: an on-screen gas pedal stays down until its pointer is lifted, and would work
    // against the brake.
    c.release(s);
    c.brake(s);
    int frames = 0;
    // Counts only down to 0.3 m/s, and gives up after 600 frames so that a truck that never stops
    // fails the check below instead of hanging the test.
    while (s.speed() > 0.3f && frames < 600) {
        s.app.frame(kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 180) << "stopped within 3 s";
    s.run(2);
    if (c.brakeReverses)
        EXPECT_LT(s.speed(), -1.0f) << "held on, it reverses";
    else
        EXPECT_NEAR(s.speed(), 0, 0.05) << "held on, it stands";
    c.release(s);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Pedals,
    testing::Combine(testing::Values(PedalCase{"Scripted",
                                               [](ControllerScene&) {
                                                   input().setDrive(eng::DriveSeat::Script, {.throttle = 1});
                                               },
                                               [](ControllerScene&) {
                                                   input().setDrive(eng::DriveSeat::Script, {.brake = 1});
                                               },
                                               [](ControllerScene&) { input().setDrive(eng::DriveSeat::Script, {}); }, false},
                                     PedalCase{"Keys",
                                               [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {.up = true}); },
                                               [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {.down = true}); },
                                               [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {}); }, true},
                                     PedalCase{"Gamepad",
                                               [](ControllerScene&) {
                                                   // Keys and gamepad share the Player seat and differ
                                                   // in the fields they set: up and down are on or off,
                                                   // throttle and brake take values in between. The
                                                   // down key reverses the truck once it stands; this
                                                   // brake value does not.
                                                   input().setDrive(eng::DriveSeat::Player, {.throttle = 1});
                                               },
                                               [](ControllerScene&) {
                                                   input().setDrive(eng::DriveSeat::Player, {.brake = 1});
                                               },
                                               [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {}); }, false},
                                     PedalCase{"OnScreenPedals", [](ControllerScene& s) { s.hold(kGas); },
                                               [](ControllerScene& s) { s.hold(kBrake); },
                                               [](ControllerScene&) {
                                                   // Lifts both pointers, as release is not told which
                                                   // pedal was held.
                                                   ui().pointerUp(kGas.center());
                                                   ui().pointerUp(kBrake.center());
                                               },
                                               true}),
                     testing::Values(SteeringScheme::Wheel, SteeringScheme::Tilt, SteeringScheme::Touch)),
    [](const auto& info) {
        const SteeringScheme s = std::get<1>(info.param);
        return std::get<0>(info.param).name + (s == SteeringScheme::Wheel  ? "Wheel"
                                               : s == SteeringScheme::Tilt ? "Tilt"
                                                                           : "Touch");
    });

// One way of steering, held towards one side (+1 right, -1 left) until released.
struct SteerControl {
    std::string name;
    std::function<void(ControllerScene&, float side)> hold;
    std::function<void(ControllerScene&)> release;
    // Indexed by the SteeringScheme value itself, so the order here must match the enum's: wheel
    // 0, tilt 1, touch 2.
    bool steersIn[3];  // in the wheel, tilt and touch schemes
};
void PrintTo(const SteerControl& c, std::ostream* os) {
    *os << c.name;
}

// Puts a finger on the top of the on-screen wheel and turns it by `degrees` clockwise, in small moves.
void turnWheel(ControllerScene& s, float degrees) {
    const Vec2 c = kWheel.center();
    auto at = [&](float deg) {
        // With y growing downwards, 0 degrees gives an angle of -90 and so the point 100 above the
        // centre; 90 degrees gives the point to its right, which makes the turn clockwise.
        const float a = (deg - 90) * kDegToRad;
        return Vec2{c.x + 100 * std::cos(a), c.y + 100 * std::sin(a)};
    };
    input().setPointerHeld(true);
    // Moves of less than 10 degrees: 150 gives 16 moves of about 9.4. A single jump of more than
    // half a turn would look like a shorter turn the other way.
    const int moves = static_cast<int>(std::fabs(degrees) / 10) + 1;
    // Runs from 0 to moves inclusive, so the first frame only sets the finger on the top of the
    // wheel. The pointer is still held on return, and the wheel keeps its angle until the caller
    // releases it.
    for (int i = 0; i <= moves; ++i) {
        input().setPointer(at(degrees * static_cast<float>(i) / static_cast<float>(moves)));
        s.app.frame(kFrame);
    }
}

const SteerControl kSteerControls[] = {
    {"Scripted",
     [](ControllerScene&, float side) {
         // The command is a whole one, so it repeats the throttle; without it the truck would lose
         // its gas as soon as it is steered.
         input().setDrive(eng::DriveSeat::Script, {.throttle = 0.4f, .steer = side});
     },
     [](ControllerScene&) {
         input().setDrive(eng::DriveSeat::Script, {.throttle = 0.4f});
     },
     {true, true, true}},
    {"Keys",
     [](ControllerScene&, float side) { input().setDrive(eng::DriveSeat::Player, {.left = side<0, .right = side> 0}); },
     [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {}); },
     {true, true, true}},
    {"Gamepad",
     [](ControllerScene&, float side) {
         input().setDrive(eng::DriveSeat::Player, {.steer = side});
     },
     [](ControllerScene&) { input().setDrive(eng::DriveSeat::Player, {}); },
     {true, true, true}},
    {"Tilt",
     [](ControllerScene&, float side) {
         // Gravity with the device tilted by about 30 degrees, its length still near 1: sqrt(0.25
         // + 0.7225) = 0.99.
         input().setAcceleration({0.5f * side, 0, -0.85f});
     },
     [](ControllerScene&) {
         input().setAcceleration({0, 0, -1});
     },
     {false, true, false}},
    {"TouchButtons",
     [](ControllerScene& s, float side) { s.hold(side > 0 ? kRight : kLeft); },
     [](ControllerScene&) {
         ui().pointerUp(kLeft.center());
         ui().pointerUp(kRight.center());
     },
     {false, false, true}},
    {"WheelDrag",
     [](ControllerScene& s, float side) { turnWheel(s, 150 * side); },
     [](ControllerScene&) { input().setPointerHeld(false); },
     {true, false, false}},
};

class Steering : public testing::TestWithParam<std::tuple<SteerControl, SteeringScheme>> {};

// Six controls times three schemes give 18 tests. Both halves of the rule are checked: a control
// of the scheme in force turns the truck clearly, and one of another scheme leaves it within half
// a degree of its heading.
TEST_P(Steering, TurnsTheTruckOnlyByTheControlsOfTheSchemeInForce) {
    const auto& [c, scheme] = GetParam();
    const bool steers = c.steersIn[static_cast<int>(scheme)];
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "right" : "left");
        ControllerScene s(
            {.wheelMode = scheme == SteeringScheme::Wheel, .accelerometer = scheme == SteeringScheme::Tilt});
        s.drive(2, {.throttle = 0.4f});
        const float before = s.turnedRight();
        c.hold(s, side);
        s.run(1.5);
        const float turned = s.turnedRight() - before;
        if (steers) {
            // Right turns count as positive, so multiplying by the side makes a turn the correct
            // way positive on both: 30 degrees to the left gives -30 * -1 = 30.
            EXPECT_GT(turned * side, 20.0f) << "turned " << turned;
        } else {
            EXPECT_NEAR(turned, 0, 0.5);
        }
        c.release(s);
        // Time for the steering to straighten before the heading is compared over another second.
        s.run(1.5);
        const float after = s.turnedRight();
        s.run(1);
        EXPECT_NEAR(s.turnedRight(), after, 1.5) << "let go, it runs straight again";
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, Steering,
                         testing::Combine(testing::ValuesIn(kSteerControls),
                                          testing::Values(SteeringScheme::Wheel, SteeringScheme::Tilt,
                                                          SteeringScheme::Touch)),
                         [](const auto& info) {
                             const SteeringScheme s = std::get<1>(info.param);
                             return std::get<0>(info.param).name + "In" +
                                    (s == SteeringScheme::Wheel  ? "Wheel"
                                     : s == SteeringScheme::Tilt ? "Tilt"
                                                                 : "Touch");
                         });

TEST(TruckController, WithBothSwitchesOnTheWheelSteersAndTiltingDoesNot) {
    ControllerScene s({.wheelMode = true, .accelerometer = true});
    EXPECT_EQ(s.controller->scheme(), SteeringScheme::Wheel);
    s.drive(2, {.throttle = 0.4f});
    input().setAcceleration({0.5f, 0, -0.85f});
    s.run(1.5);
    EXPECT_NEAR(s.turnedRight(), 0, 0.5);
    // 120 degrees anticlockwise is two thirds of the lock to the left. The finger stays on the
    // wheel while the truck runs, or the wheel would spring back.
    turnWheel(s, -120);
    s.run(1.5);
    EXPECT_LT(s.turnedRight(), -20.0f);
}

TEST(TruckController, SwitchingTheSchemeTakesEffectAtTheNextFrame) {
    ControllerScene s;  // touch
    s.drive(2, {.throttle = 0.4f});
    // Held from before the switch, so the same tilt is ignored for a second and then steers within
    // one frame of the change.
    input().setAcceleration({0.5f, 0, -0.85f});
    s.run(1);
    EXPECT_NEAR(s.turnedRight(), 0, 0.5);
    s.controller->accelerometerSteering = true;
    s.app.frame(kFrame);
    EXPECT_EQ(s.controller->scheme(), SteeringScheme::Tilt);
    EXPECT_GT(s.controller->controller().driveInput().steer, 0.0f);
    s.run(1);
    EXPECT_GT(s.turnedRight(), 10.0f);
}

// The wheel follows the finger round and round; past its lock it stays at full lock on that side, and it
// turns back as soon as the finger does.
TEST(TruckController, DraggingTheWheelPastItsLockHoldsFullLock) {
    ControllerScene s({.wheelMode = true});
    const Vec2 c = kWheel.center();
    input().setPointerHeld(true);
    auto pointAt = [&](float clockwiseFromTop) {
        const float a = (clockwiseFromTop - 90) * kDegToRad;
        input().setPointer({c.x + 100 * std::cos(a), c.y + 100 * std::sin(a)});
        s.app.frame(kFrame);
        return s.controller->wheelAngle();
    };
    for (float deg = 0; deg <= 170; deg += 10) EXPECT_NEAR(pointAt(deg), deg, 1e-3);
    for (float deg = 180; deg <= 300; deg += 10)
        EXPECT_NEAR(pointAt(deg), 180, 1e-3) << deg << " degrees round";
    EXPECT_FLOAT_EQ(s.controller->controller().driveInput().steer, 1);
    // The finger's 120 degrees past the lock are not stored up: going from 300 to 290 takes 10 off
    // 180 and gives 170. The next move, 90 degrees back, gives 80.
    EXPECT_NEAR(pointAt(290), 170, 1e-3) << "turning back takes it off the lock at once";
    EXPECT_NEAR(pointAt(200), 80, 1e-3);
    // The other way round, through the top, to full lock on the left.
    for (float deg = 190; deg >= -300; deg -= 10) pointAt(deg);
    // From 80 the finger goes back 500 degrees, from 200 to -300, which would make -420; the lock
    // holds it at -180.
    EXPECT_NEAR(s.controller->wheelAngle(), -180, 1e-3);
    EXPECT_FLOAT_EQ(s.controller->controller().driveInput().steer, -1);
    // Let go, it springs back to the middle.
    input().setPointerHeld(false);
    s.run(1);
    EXPECT_FLOAT_EQ(s.controller->wheelAngle(), 0);
}

TEST(TruckController, APointerHeldOutsideTheWheelDoesNotTurnIt) {
    ControllerScene s({.wheelMode = true});
    input().setPointerHeld(true);
    input().setPointer({900, 200});
    s.app.frame(kFrame);
    // Moving while held is what would turn a wheel that had been caught; the press began outside,
    // so the angle stays 0.
    input().setPointer({900, 300});
    s.run(0.5);
    EXPECT_FLOAT_EQ(s.controller->wheelAngle(), 0);
}

TEST(TruckController, MovingTheObjectMovesTheTruckAndKeepsItsSpeed) {
    ControllerScene s({.yaw = -90});  // towards -x, the driver's left on +z
    s.drive(3, {.throttle = 0.6f});
    const float speed = s.speed();
    const Vec3 before = s.position();
    // The shift is sideways to the heading of -x, so it shows in z, while the distance driven
    // afterwards shows in x.
    s.truck->transform().setPosition(before + Vec3{0, 0, 3});
    // Checked with no frame in between: setting the object's position must move the body at once.
    EXPECT_EQ(physics().world().pose(s.controller->truck()->body())->position, (before + Vec3{0, 0, 3}));
    EXPECT_FLOAT_EQ(s.speed(), speed);
    s.run(1);
    EXPECT_NEAR(s.position().z, before.z + 3, 0.1) << "it drives on in the new place";
    EXPECT_LT(s.position().x, before.x - 5);
}

TEST(TruckController, AHiddenTruckIsOutOfTheWorldAndNotDrivenAndComesBackWhereItsObjectIs) {
    ControllerScene s;
    s.drive(2, {.throttle = 1});
    const phys::BodyId body = s.controller->truck()->body();
    s.truck->setActive(false);
    EXPECT_FALSE(physics().world().isEnabled(body));
    const Vec3 hiddenAt = s.position();
    // The throttle is still set while the truck is hidden, so an unchanged position shows that it
    // is not driven.
    s.run(1);
    EXPECT_EQ(s.position(), hiddenAt);
    // Moved while hidden, it comes back there.
    s.truck->transform().setPosition({20, 0, 40});
    // Clears the full throttle from before, or the truck would drive off once it is shown again.
    input().setDrive(eng::DriveSeat::Script, {});
    s.truck->setActive(true);
    EXPECT_TRUE(physics().world().isEnabled(body));
    EXPECT_EQ(physics().world().pose(body)->position, (Vec3{20, 0, 40}));
    s.drive(3, {.brake = 1});
    EXPECT_NEAR(s.position().x, 20, 0.5);
    EXPECT_NEAR(s.speed(), 0, 0.3);
    s.drive(2, {.throttle = 1});
    EXPECT_GT(s.speed(), 3.0f) << "driven again";
}

TEST(TruckController, ReloadingTheSceneLeavesOneTruckInTheWorld) {
    ControllerScene s;
    // Each reload must end with this same count: a truck body left behind by the old scene would
    // make it 3.
    const std::size_t bodies = physics().bodyCount();
    EXPECT_EQ(bodies, 2u);  // the road and the truck
    for (int i = 0; i < 3; ++i) {
        s.app.loadScene(0);
        s.run(0.5);
        EXPECT_EQ(physics().bodyCount(), bodies);
        ASSERT_NE(s.controller->truck(), nullptr);
        EXPECT_EQ(physics().bodyOf(*s.truck), s.controller->truck()->body());
    }
    s.drive(2, {.throttle = 1});
    EXPECT_GT(s.speed(), 3.0f);
}

TEST(TruckController, StandsStillAtTimeScaleZero) {
    ControllerScene s;
    s.drive(2, {.throttle = 1});
    s.app.setTimeScale(0);
    const Vec3 at = s.position();
    // The frames go on and the throttle is still set, but no game time passes, so the position
    // must stay exactly the same.
    s.run(2);
    EXPECT_EQ(s.position(), at);
    s.app.setTimeScale(1);
    s.run(0.5);
    // Over 2 m in half a second means more than 4 m/s on average: the truck goes on at the speed
    // it had instead of starting from rest.
    EXPECT_GT(s.position().z, at.z + 2);
}

}  // namespace
