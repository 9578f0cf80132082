// The same calls give the same world, bit for bit.
#include <gtest/gtest.h>

#include <cstring>

#include "physics_fixture.hpp"

namespace {

using namespace phys_test;

struct Outcome {
    std::vector<Pose> poses;
    std::vector<Vec3> velocities;
    std::vector<ContactEvent> events;
};

// A pile of crates knocked about, with triggers, a disabled and re-enabled body, a destroyed one and a
// teleport.
Outcome run() {
    World world;
    world.createBody(groundBody(1));
    std::vector<BodyId> bodies;
    for (int i = 0; i < 4; ++i)
        world.createBody(
            boxBody(BodyKind::Trigger, {1.5f, 1, 1.5f}, at(static_cast<float>(i) * 2 - 3, 1, 0), 10 + i));
    // Six layers of four crates: i / 4 is an integer division giving the layer. Layers are 0.65
    // apart and crates 0.6 tall, so each starts 0.05 above the one below. The varied yaw and z
    // offset make the pile settle unevenly.
    for (int i = 0; i < 24; ++i) {
        BodyDef d = boxBody(BodyKind::Dynamic, {0.3f, 0.3f, 0.3f},
                            {{static_cast<float>(i % 4) * 0.7f - 1, 0.3f + 0.65f * static_cast<float>(i / 4),
                              static_cast<float>(i % 3) * 0.1f},
                             Quat::euler(0, static_cast<float>(i) * 7, 0)},
                            100 + i, 5);
        bodies.push_back(world.createBody(d));
    }
    BodyDef ball;
    ball.kind = BodyKind::Dynamic;
    ball.shapes = {{SphereShape{0.4f}, {}}};
    ball.pose = at(-12, 1, 0.2f);
    // Sent along +x from x = -12 towards the pile, whose first column stands at x = -1.
    ball.linearVelocity = {14, 1, 0};
    ball.mass = 40;
    ball.key = 999;
    bodies.push_back(world.createBody(ball));

    Outcome out;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame == 60) world.setEnabled(bodies[3], false);
        if (frame == 90) world.setEnabled(bodies[3], true);
        if (frame == 100) world.destroyBody(bodies[7]);
        if (frame == 120) {
            // Copies the whole pose and shifts only z, so the crate keeps its height and rotation.
            Pose p = *world.pose(bodies[0]);
            p.position.z += 3;
            world.setPose(bodies[0], p);
        }
        // events() holds one step's events and a frame need not run exactly one step, so they are
        // gathered in the per-step callback rather than after advance().
        world.advance(1.0f / 60.0f, [&] {
            out.events.insert(out.events.end(), world.events().begin(), world.events().end());
            return true;
        });
    }
    // The crate destroyed at frame 100 has no pose to read, so its id is skipped.
    for (BodyId b : bodies)
        if (world.isValid(b)) {
            out.poses.push_back(*world.pose(b));
            out.velocities.push_back(*world.linearVelocity(b));
        }
    return out;
}

// Compares bytes, which is stricter than ==: 0 and -0 differ here. T must be plain data without
// padding, since padding bytes would be compared too. The size check comes first so that memcmp
// never reads past the shorter vector.
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST(Determinism, TwoIdenticalRunsEndBitIdentical) {
    const Outcome first = run();
    const Outcome second = run();
    EXPECT_TRUE(sameBits(first.poses, second.poses));
    EXPECT_TRUE(sameBits(first.velocities, second.velocities));
    EXPECT_EQ(first.events, second.events);
    // Two runs in which nothing happened would also match, so a minimum of events is required.
    EXPECT_GT(first.events.size(), 100u) << "the run is not a quiet one";
}

}  // namespace
