// Loose cargo on the bed: it rides sensible driving, and is lost in a hard swerve or a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "truck_fixture.hpp"

namespace {

using namespace truck_test;

TEST(Cargo, RidesAGentleDrive) {
    Road road(true);
    ASSERT_EQ(road.cargoOnBed(), 6);
    road.drive(6, {0.5f, 0, 0});
    EXPECT_GT(road.truck->forwardSpeed(), 6.0f);
    road.drive(4, {0.3f, 0, 0.3f});
    road.drive(4, {0.3f, 0, -0.3f});
    road.drive(6, {0, 0.4f, 0});
    EXPECT_LT(road.truck->forwardSpeed(), 0.05f);
    EXPECT_EQ(road.cargoOnBed(), 6);
    EXPECT_EQ(road.cargoThatTouchedTheGround(), 0);
}

TEST(Cargo, StaysOnThroughFullThrottleAndAHardStop) {
    Road road(true);
    road.drive(25, {1, 0, 0});
    EXPECT_GT(road.truck->forwardSpeed(), 19.5f);
    road.drive(6, {0, 1, 0});
    EXPECT_EQ(road.cargoOnBed(), 6) << "it slid against the cab's back wall";
    EXPECT_EQ(road.cargoThatTouchedTheGround(), 0);
}

TEST(Cargo, FallsOffInAHardSwerve) {
    Road road(true);
    road.speedUpTo(15);
    ASSERT_EQ(road.cargoOnBed(), 6);
    road.drive(1.5f, {0, 0, 1});
    road.drive(1.5f, {0, 0, -1});
    road.drive(3, {0, 1, 0});
    EXPECT_GE(road.cargoThatTouchedTheGround(), 3);
    EXPECT_LE(road.cargoOnBed(), 3);
    EXPECT_GT((road.truck->pose().rotation * Vec3{0, 1, 0}).y, 0.95f)
        << "the truck itself stays on its wheels";
}

TEST(Cargo, IsLostInAGlancingCrash) {
    // A wall across the road at 45 degrees: the truck, at full speed, is thrown aside, the load is not.
    Road road(true);
    road.world.createBody([] {
        BodyDef wall;
        wall.shapes = {{BoxShape{{6, 2, 0.5f}}, {}}};
        wall.pose = {{0, 2, 100}, Quat::euler(0, 45, 0)};
        wall.key = 5;
        return wall;
    }());
    road.drive(8, {1, 0, 0});
    EXPECT_GT(road.truck->forwardSpeed(), 19.0f);
    road.drive(4, {1, 0, 0});
    road.drive(3, {0, 1, 0});
    EXPECT_GE(road.cargoThatTouchedTheGround(), 2);
    EXPECT_LT(road.truck->pose().position.x, -5.0f) << "deflected by the wall";
}

TEST(Cargo, RidesOutAHeadOnCrashAgainstTheCab) {
    // Stopped dead by a wall, the crates slam into the cab's back wall and stay on the bed.
    Road road(true);
    road.world.createBody([] {
        BodyDef wall;
        wall.shapes = {{BoxShape{{5, 2, 0.5f}}, {}}};
        wall.pose = {{0, 2, 100}, Quat::identity()};
        wall.key = 5;
        return wall;
    }());
    road.drive(12, {1, 0, 0});
    road.drive(3, {0, 1, 0});
    EXPECT_NEAR(road.truck->pose().position.z, 96.0f, 0.2f) << "against the wall";
    EXPECT_EQ(road.cargoOnBed(), 6);
}

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(Cargo, StaysOnWhenTheTruckAndItsLoadAreShiftedALaneSideways) {
    // The lane road runs towards -x; the left lane lies 3 m towards +z.
    Road road(true, heading(-90));
    road.speedUpTo(10);
    road.drive(1, {0.2f, 0, 0});
    const BodyId body = road.truck->body();
    const Vec3 v = *road.world.linearVelocity(body), w = *road.world.angularVelocity(body);
    std::vector<Vec3> cargoVelocity;
    for (BodyId c : road.cargo) cargoVelocity.push_back(*road.world.linearVelocity(c));
    const Pose before = road.truck->pose();

    const Vec3 shift{0, 0, 3};
    Pose p = before;
    p.position += shift;
    ASSERT_TRUE(road.world.setPose(body, p));
    for (BodyId c : road.cargo) {  // the load moves with the truck, by the same offset
        Pose q = *road.world.pose(c);
        q.position += shift;
        road.world.setPose(c, q);
    }
    EXPECT_TRUE(sameBits(*road.world.linearVelocity(body), v));
    EXPECT_TRUE(sameBits(*road.world.angularVelocity(body), w));
    for (std::size_t i = 0; i < road.cargo.size(); ++i)
        EXPECT_TRUE(sameBits(*road.world.linearVelocity(road.cargo[i]), cargoVelocity[i]));
    EXPECT_EQ(road.cargoOnBed(), 6);

    road.drive(3, {0.2f, 0, 0});
    EXPECT_EQ(road.cargoOnBed(), 6);
    EXPECT_EQ(road.cargoThatTouchedTheGround(), 0);
    EXPECT_NEAR(road.truck->pose().position.z, before.position.z + 3, 0.1f) << "it drives on in the new lane";
    EXPECT_GT(road.truck->forwardSpeed(), 8.0f);
}

// The same drive twice, lane change and swerve included, ends in the same place to the last bit.
struct Snapshot {
    std::vector<Pose> poses;
    std::vector<Pose> wheels;
    std::vector<ContactEvent> events;
};

Snapshot drive() {
    Road road(true, heading(-90));
    road.speedUpTo(12);
    road.drive(1, {0.5f, 0, 0.2f});
    for (BodyId b : road.cargo) {
        Pose q = *road.world.pose(b);
        q.position.z += 3;
        road.world.setPose(b, q);
    }
    Pose p = road.truck->pose();
    p.position.z += 3;
    road.world.setPose(road.truck->body(), p);
    road.drive(1, {0.5f, 0, -1});
    road.drive(2, {0, 1, 0.5f});
    Snapshot s;
    s.poses.push_back(road.truck->pose());
    for (BodyId b : road.cargo) s.poses.push_back(*road.world.pose(b));
    for (int w = 0; w < road.truck->wheelCount(); ++w) s.wheels.push_back(road.truck->wheelPose(w));
    s.events = road.events;
    return s;
}

TEST(Determinism, TwoIdenticalDrivesEndBitIdentical) {
    const Snapshot a = drive(), b = drive();
    ASSERT_EQ(a.poses.size(), b.poses.size());
    EXPECT_EQ(std::memcmp(a.poses.data(), b.poses.data(), a.poses.size() * sizeof(Pose)), 0);
    EXPECT_EQ(std::memcmp(a.wheels.data(), b.wheels.data(), a.wheels.size() * sizeof(Pose)), 0);
    EXPECT_EQ(a.events, b.events);
}

}  // namespace
