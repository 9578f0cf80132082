// One physics step of a level-sized world: the truck with six crates on its bed, 300 static colliders and
// 150 trigger volumes, the truck driving a wide circle through a ring of the triggers.
// Goal: a median under 0.1 ms a step on one core. The median of the individual steps is the counter
// "median_us"; the benchmark's own time is the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/world.hpp"
#include "packages/vehicle/cargo.hpp"
#include "packages/vehicle/truck.hpp"

namespace {

using namespace eng;
using namespace eng::phys;

constexpr float kPi = 3.14159265358979f;
constexpr float kCircle = 55;  // radius of the truck's path, m

struct Level {
    World world;
    std::unique_ptr<vehicle::Truck> truck;
    std::vector<BodyId> cargo;
    std::uint64_t triggerHits = 0;

    Level() {
        BodyDef ground;
        ground.shapes = {{BoxShape{{400, 0.5f, 400}}, {}}};
        ground.pose.position = {0, -0.5f, 0};
        ground.key = 1;
        world.createBody(ground);

        // 299 more static colliders off the path: rocks, posts and kerbs inside and outside the circle.
        for (int i = 0; i < 299; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 299.0f;
            const float r = i % 2 ? kCircle + 12 + static_cast<float>(i % 7) * 3
                                  : kCircle - 14 - static_cast<float>(i % 5) * 4;
            BodyDef d;
            d.pose = {{r * std::cos(a), 0.5f, r * std::sin(a)},
                      Quat::euler(0, static_cast<float>(i) * 13.0f, 0)};
            d.key = 100 + static_cast<std::uint64_t>(i);
            if (i % 3 == 0)
                d.shapes = {{CylinderShape{0.4f, 3}, at(0, 1)}};
            else
                d.shapes = {{BoxShape{{0.8f, 0.5f, 1.5f}}, {}}};
            world.createBody(d);
        }
        // 150 coin-sized trigger volumes on the path.
        for (int i = 0; i < 150; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 150.0f;
            BodyDef t;
            t.kind = BodyKind::Trigger;
            t.shapes = {{BoxShape{{0.6f, 0.6f, 0.6f}}, {}}};
            t.pose = {{kCircle * std::cos(a), 1.2f, kCircle * std::sin(a)}, Quat::identity()};
            t.key = 1000 + static_cast<std::uint64_t>(i);
            world.createBody(t);
        }

        // On the circle at angle 0, heading along it (towards +z), with the centre on the driver's right.
        truck = std::make_unique<vehicle::Truck>(world, vehicle::standardTruck(),
                                                 Pose{{kCircle, 0, 0}, Quat::identity()}, 2);
        const vehicle::CargoDesign crate;
        std::uint64_t key = 10;
        for (float z : {2.2f, 1.1f, 0.0f})
            for (float x : {-0.55f, 0.55f})
                cargo.push_back(world.createBody(
                    vehicle::cargoBody(crate, truck->bedPose(x, z, crate.halfExtents.y + 0.01f), key++)));
        for (int i = 0; i < 500; ++i) {  // settle and get up to speed
            steer();
            step();
        }
    }

    static Pose at(float x, float y) { return {{x, y, 0}, Quat::identity()}; }

    // Keeps the truck on its circle at 8 m/s: steers for a point on the circle 15 m ahead (pure pursuit).
    void steer() {
        const Pose pose = truck->pose();
        const float a = std::atan2(pose.position.z, pose.position.x) + 15.0f / kCircle;
        const Vec3 ahead = pose.inverse().transformPoint({kCircle * std::cos(a), 0, kCircle * std::sin(a)});
        const float toRight = std::atan2(-ahead.x, ahead.z);
        const float wheel =
            std::atan(2 * 4.55f * std::sin(toRight) / 15.0f) / (truck->design().maxSteerDegrees * kDegToRad);
        truck->setInput(
            {std::clamp(0.3f * (8 - truck->forwardSpeed()), 0.0f, 1.0f), 0, std::clamp(wheel, -1.0f, 1.0f)});
    }

    void step() {
        world.step();
        for (const ContactEvent& e : world.events()) triggerHits += e.kind == EventKind::TriggerEnter;
    }
};

void BM_LevelStep(benchmark::State& state) {
    Level level;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        level.steer();
        const auto t0 = std::chrono::steady_clock::now();
        level.step();
        const auto t1 = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2),
                     micros.end());
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    state.counters["speed_mps"] = level.truck->forwardSpeed();
    state.counters["trigger_entries"] = static_cast<double>(level.triggerHits);
    int onBed = 0;
    const Pose inv = level.truck->pose().inverse();
    for (BodyId c : level.cargo) onBed += inv.transformPoint(level.world.pose(c)->position).y > 1.25f;
    state.counters["cargo_on_bed"] = onBed;
}
BENCHMARK(BM_LevelStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_TruckWheelRay(benchmark::State& state) {
    Level level;
    RayFilter ground;
    ground.kinds = kindBit(BodyKind::Static) | kindBit(BodyKind::Kinematic);
    float z = 0;
    for (auto _ : state) {
        z += 0.01f;
        benchmark::DoNotOptimize(level.world.rayCast({kCircle, 0.85f, z}, {kCircle, -0.05f, z}, ground));
    }
}
BENCHMARK(BM_TruckWheelRay);

}  // namespace

BENCHMARK_MAIN();
