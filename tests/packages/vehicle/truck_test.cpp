// The truck on a flat road: it stands, accelerates to its top speed, steers both ways, brakes and reverses.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "truck_fixture.hpp"

namespace {

using namespace truck_test;

// Every wheel must touch the road, and the pose must still be at the origin after a second without
// input.
TEST(Truck, StandsOnItsSixWheelsWithItsOriginOnTheRoad) {
    Road road;
    road.run(1);
    ASSERT_EQ(road.truck->wheelCount(), 6);
    for (int w = 0; w < 6; ++w) {
        EXPECT_TRUE(road.truck->wheelOnGround(w)) << w;
        // With the road surface at y = 0, a wheel resting on it has its centre one radius up.
        EXPECT_NEAR(road.truck->wheelPose(w).position.y, road.truck->design().wheelRadius, 0.01f) << w;
    }
    const Pose p = road.truck->pose();
    EXPECT_NEAR(p.position.y, 0.0f, 0.03f);
    EXPECT_NEAR(p.position.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.position.z, 0.0f, 0.02f) << "left alone it does not creep";
    EXPECT_LT(road.truck->speed(), 0.02f);
    // The y of the rotated up vector is the cosine of the tilt, so 0.9999 allows about 0.8
    // degrees.
    EXPECT_GT((p.rotation * Vec3{0, 1, 0}).y, 0.9999f);
}

TEST(Truck, AcceleratesStraightAndTopsOutNearTwentyMetresASecond) {
    Road road;
    road.truck->setInput({1, 0, 0});
    // The -1 stands for "not reached yet". It makes the loop record just the first crossing, and
    // it fails the check above zero if 20 m/s never comes.
    float t = 0, reached20 = -1;
    while (t < 40) {
        road.run(0.1f);
        t += 0.1f;
        if (reached20 < 0 && road.truck->forwardSpeed() >= 20) reached20 = t;
        // Adding 0.1f repeatedly is not exact, so t is matched to a window one step wide around 5
        // s instead of by equality.
        if (t > 4.95f && t < 5.05f) {
            EXPECT_GT(road.truck->forwardSpeed(), 10) << "brisk off the line";
        }
    }
    const float top = road.truck->forwardSpeed();
    EXPECT_GT(top, 19.5f);
    EXPECT_LT(top, 21.0f);
    EXPECT_GT(reached20, 0.0f);
    EXPECT_LT(reached20, 12.0f);
    RecordProperty("top_speed", std::to_string(top));
    RecordProperty("zero_to_20_seconds", std::to_string(reached20));
    const Pose p = road.truck->pose();
    // 600 m in 40 s is an average of 15 m/s, so a truck that gets to top speed late fails here.
    EXPECT_GT(p.position.z, 600.0f);
    EXPECT_NEAR(p.position.x, 0.0f, 0.1f) << "it runs straight";
}

struct TurnCase {
    const char* name;
    float yaw;  // the truck's heading at the start, degrees about y
    float steer;
    // Keep it a unit vector, since the test reads its dot product with the movement as metres.
    Vec3 sideways;  // the world direction it should drift towards
};
// googletest finds this overload by argument type and prints the case by name when a test fails,
// instead of dumping its bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class Turns : public testing::TestWithParam<TurnCase> {};

TEST_P(Turns, SteerTowardsTheDriversSide) {
    const TurnCase& c = GetParam();
    Road road(false, heading(c.yaw));
    road.speedUpTo(8);
    const Vec3 start = road.truck->pose().position;
    // Taken after the run-up, so that only the turn itself is measured.
    const Vec3 startForward = road.truck->forward();
    road.drive(2, {0.3f, 0, c.steer});
    const Vec3 moved = road.truck->pose().position - start;
    EXPECT_GT(moved.dot(c.sideways), 3.0f) << "drifted to the side asked for";
    const float turned = startForward.cross(road.truck->forward()).y;  // positive: turned to the left
    // Positive steer is to the right, which makes turned negative, so the product is positive
    // whenever the two agree. The cross product gives the sine of the turn: with a steer of 0.5 it
    // must exceed 0.6, about 37 degrees.
    EXPECT_GT(turned * -c.steer, 0.3f) << "and turned that way";
    EXPECT_NEAR(road.truck->steeringDegrees(), c.steer * road.truck->design().maxSteerDegrees, 0.01f);
}

// The truck's frame: +z forward, +x to the driver's left. Facing world -x, the driver's left is world +z.
INSTANTIATE_TEST_SUITE_P(Both, Turns,
                         testing::Values(TurnCase{"RightFacingZ", 0, 0.5f, {-1, 0, 0}},
                                         TurnCase{"LeftFacingZ", 0, -0.5f, {1, 0, 0}},
                                         TurnCase{"RightFacingMinusX", -90, 0.5f, {0, 0, -1}},
                                         TurnCase{"LeftFacingMinusX", -90, -0.5f, {0, 0, 1}}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST(Truck, BrakesFromTopSpeedToAStopAndHolds) {
    Road road;
    road.drive(30, {1, 0, 0});
    ASSERT_GT(road.truck->forwardSpeed(), 19.5f);
    const Vec3 start = road.truck->pose().position;
    road.truck->setInput({0, 1, 0});
    float t = 0;
    // The 20 s limit ends the loop if the truck never stops; the check on t then fails.
    while (road.truck->forwardSpeed() > 0.05f && t < 20) {
        road.run(1.0f / 60);
        t += 1.0f / 60;
    }
    const float distance = (road.truck->pose().position - start).length();
    EXPECT_LT(t, 6.0f);
    // By v²/2a from 20 m/s, 25 m means braking at about 8 m/s² and 50 m at about 4 m/s².
    EXPECT_GT(distance, 25.0f) << "not a wall";
    EXPECT_LT(distance, 50.0f);
    RecordProperty("braking_distance_from_top", std::to_string(distance));
    const Vec3 stopped = road.truck->pose().position;
    // The input stays as last set, so the brake is still on during these two seconds.
    road.run(2);
    EXPECT_LT((road.truck->pose().position - stopped).length(), 0.05f) << "held by the brakes";
}

TEST(Truck, ReversesUpToItsReverseSpeed) {
    Road road;
    road.drive(3, {-1, 0, 0});
    EXPECT_LT(road.truck->forwardSpeed(), -3.0f);
    // The reverse throttle is still applied, which gives the speed time to settle at its limit.
    road.run(10);
    EXPECT_GT(road.truck->forwardSpeed(), -5.5f);
    EXPECT_LT(road.truck->pose().position.z, -20.0f);
}

TEST(Truck, ThrottleAgainstTheMotionBrakesBeforeItReverses) {
    Road road;
    road.speedUpTo(10);
    road.drive(1, {-1, 0, 0});
    const float v = road.truck->forwardSpeed();
    // Losing between 3.5 and 7 m/s in one second is far more than coasting would take off.
    EXPECT_GT(v, 3.0f) << "still rolling forward, braking";
    EXPECT_LT(v, 6.5f) << "as hard as the brakes go";
    road.run(5);
    EXPECT_LT(road.truck->forwardSpeed(), -1.0f) << "then reversing";
}

TEST(Truck, AirDragAndRollingResistanceSlowItWhenLetGo) {
    Road road;
    road.speedUpTo(15);
    road.drive(10, {});
    // About 0.15 m/s² of rolling resistance and 0.1 of drag at this speed: a long, slow coast.
    const float v = road.truck->forwardSpeed();
    // Together about 0.25 m/s² over 10 s takes 2.5 from 15, leaving 12.5, the middle of the
    // allowed range.
    EXPECT_LT(v, 13.5f);
    EXPECT_GT(v, 11.5f);
}

TEST(Truck, WheelsTurnWithTheSteeringAndRollWithTheRoad) {
    Road road;
    road.drive(1, {0, 0, 1});
    const float lock = road.truck->design().maxSteerDegrees;
    EXPECT_NEAR(road.truck->steeringDegrees(), lock, 0.01f);
    for (int w = 0; w < road.truck->wheelCount(); ++w) {
        // The wheel's own forward axis in world space. This is read while the truck stands,
        // because rolling about the axle would tip the axis out of the horizontal and shrink its
        // x.
        const Vec3 rolling = road.truck->wheelPose(w).rotation * Vec3{0, 0, 1};
        if (road.truck->design().wheels[static_cast<std::size_t>(w)].steered) {
            EXPECT_NEAR(rolling.x, -std::sin(lock * kDegToRad), 0.01f)
                << "front wheel " << w << " points right";
        } else {
            EXPECT_NEAR(rolling.x, 0.0f, 1e-4f) << "rear wheel " << w << " straight";
        }
    }
    const Quat before = road.truck->wheelPose(3).rotation;
    road.drive(1, {0.5f, 0, 0});
    const Quat after = road.truck->wheelPose(3).rotation;
    // For unit quaternions the dot product is the cosine of half the angle between them, so below
    // 0.999 means over 5 degrees. The absolute value is needed because q and -q are the same
    // rotation.
    EXPECT_LT(std::fabs(before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w),
              0.999f)
        << "the wheel rolled";
    // Valid indices are 0 to 5, so 6 is the first one past the end.
    EXPECT_THROW(road.truck->wheelPose(6), std::out_of_range);
}

TEST(Truck, IsNotDrivenWhileHidden) {
    Road road;
    road.world.setEnabled(road.truck->body(), false);
    const Pose hidden = road.truck->pose();
    const Vec3 velocity = *road.world.linearVelocity(road.truck->body());
    road.drive(2, {1, 0, 0});
    EXPECT_EQ(road.truck->pose(), hidden);
    // Exact equality is intended: a disabled body must not be touched at all, even with full
    // throttle applied.
    EXPECT_EQ(*road.world.linearVelocity(road.truck->body()), velocity) << "no impulses piled up";
    road.world.setEnabled(road.truck->body(), true);
    // No new input is given; the throttle set while hidden now takes effect.
    road.run(2);
    EXPECT_GT(road.truck->forwardSpeed(), 3.0f);
}

TEST(Truck, ABadDesignIsRefused) {
    World world;
    TruckDesign design = standardTruck();
    design.wheels.clear();
    EXPECT_THROW(Truck(world, design, heading(0), 1), std::invalid_argument);
    // Start again from a valid design, so that the negative top speed is the sole reason for the
    // second refusal.
    design = standardTruck();
    design.topSpeed = -1;
    EXPECT_THROW(Truck(world, design, heading(0), 1), std::invalid_argument);
    // Neither failed constructor may leave a body behind in the world.
    EXPECT_EQ(world.bodyCount(), 0u);
}

TEST(Truck, DestroyingItTakesItsBodyOutOfTheWorld) {
    World world;
    // Declared outside the block so that the id outlives the truck and can be looked up
    // afterwards.
    BodyId body;
    {
        Truck truck(world, standardTruck(), heading(0), 1);
        body = truck.body();
        world.step();
    }
    EXPECT_FALSE(world.isValid(body));
    world.step();  // the truck's step action is gone too
}

}  // namespace
