#pragma once
// Helpers for the physics tests: body definitions in one line, and a recorder of each step's events.
#include <vector>

#include "engine/physics/world.hpp"

namespace phys_test {

using namespace eng;
using namespace eng::phys;

// The shapes of a body of one shape that touch: that one.
inline const ShapeSet kOnlyShape = ShapeSet::of({0});

inline Pose at(float x, float y, float z) {
    return {{x, y, z}, Quat::identity()};
}

inline BodyDef boxBody(BodyKind kind, Vec3 halfExtents, Pose pose, std::uint64_t key, float mass = 1.0f) {
    BodyDef d;
    d.kind = kind;
    d.shapes = {{BoxShape{halfExtents}, {}}};
    d.pose = pose;
    d.key = key;
    d.mass = mass;
    return d;
}

// A large static slab whose top face is at y = 0.
inline BodyDef groundBody(std::uint64_t key) {
    return boxBody(BodyKind::Static, {500, 0.5f, 500}, at(0, -0.5f, 0), key);
}

// One step's events, with the step's number (1 for the first step run).
struct StepEvents {
    std::uint64_t step = 0;
    std::vector<ContactEvent> events;
};

// Runs steps one at a time through advance(), as the engine's frame does, keeping every step's events.
struct Recorder {
    explicit Recorder(World& w) : world(w) {}

    World& world;
    std::vector<StepEvents> steps;

    void run(int count) {
        for (int i = 0; i < count; ++i) {
            world.advance(world.fixedStep(), [&] {
                steps.push_back({world.stepCount(), {world.events().begin(), world.events().end()}});
                return true;
            });
        }
    }

    int count(EventKind kind) const {
        int n = 0;
        for (const StepEvents& s : steps)
            for (const ContactEvent& e : s.events) n += e.kind == kind;
        return n;
    }

    // The numbers of the steps that had at least one event of this kind.
    std::vector<std::uint64_t> stepsWith(EventKind kind) const {
        std::vector<std::uint64_t> out;
        for (const StepEvents& s : steps)
            for (const ContactEvent& e : s.events)
                if (e.kind == kind) {
                    out.push_back(s.step);
                    break;
                }
        return out;
    }
};

}  // namespace phys_test
