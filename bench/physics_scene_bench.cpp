// One frame of a level-sized scene built from components: the truck (its controller and its rule script)
// with six cargo crates on the bed, 300 static colliders and 150 trigger volumes, the countdown and the
// ground body that watches for lost cargo. The truck drives a wide circle through a ring of the volumes
// on the driving input, at the engine's 60 frames a second (so five frames in six run one physics step).
// A frame is everything Application::frame does: physics with its notifications, input, the scripts'
// per-frame steps, routines, the GUI pass and drawing (headless).
//
// The median of the individual frames is the counter "median_us" (and "median_step_us" over the frames
// that ran a step); the benchmark's own time is the mean. Coins the truck has taken are shown again every
// three eighths of a lap, in a frame that is not measured, so that every lap meets the same volumes. The
// run with every volume a finish marker keeps all 150 in the world, like the physics layer's own
// level-sized step benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/player_script.hpp"
#include "game/level/terrain_collusion.hpp"
#include "game/level/timer_test.hpp"
#include "packages/vehicle/cargo.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace {

using namespace eng;

constexpr float kPi = 3.14159265358979f;
constexpr float kCircle = 55;  // radius of the truck's path, m
constexpr double kFrame = 1.0 / 60;

struct Level {
    Application app;
    GameObject* truck = nullptr;
    vehicle::TruckController* controller = nullptr;
    TimerTest* countdown = nullptr;
    GameObject* failPanel = nullptr;
    std::vector<GameObject*> cargo, coins;

    // coinShare: one volume in `coinShare` is a finish marker that stays, the others are coins; 1 makes
    // every volume a marker that stays in the world.
    explicit Level(int coinShare) : coinShare_(coinShare) {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        MainMenu::levelNo = 1;
        app.registerScene(2, "GameplayScene", [this](Scene& s) { build(s); });
        app.start(2);
        for (int i = 0; i < 600; ++i) frame();  // settle, take the cargo on, get up to speed
    }

    void build(Scene& s) {
        auto& canvas = s.create("Canvas");
        canvas.addComponent<Canvas>();
        auto text = [&](const std::string& name, GameObject& parent) -> Text& {
            auto& o = s.create(name, &parent);
            o.addComponent<UiRect>().place({0.5f, 0.1f}, {0, 0}, 200, 40);
            return o.addComponent<Text>();
        };
        failPanel = &s.create("levelFailPanel", &canvas);
        failPanel->addComponent<UiRect>().stretch();
        failPanel->setActive(false);
        auto& completePanel = s.create("levelCompletePanel", &canvas);
        completePanel.addComponent<UiRect>().stretch();
        completePanel.setActive(false);
        Text& reason = text("reason", *failPanel);
        auto& fill = s.create("completeImg", &canvas);
        fill.addComponent<UiRect>().place({0.5f, 0.2f}, {0, 0}, 300, 20);
        Image& completeImg = fill.addComponent<Image>();

        // The ground body, and 299 more static colliders off the path: rocks, posts and kerbs.
        auto& ground = s.create("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {800, 1, 800};
        auto& loss = ground.addComponent<TerrainCollusion>();
        loss.levelFailPanel = failPanel;
        loss.reason = &reason;
        for (int i = 0; i < 299; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 299.0f;
            const float r = i % 2 ? kCircle + 12 + static_cast<float>(i % 7) * 3
                                  : kCircle - 14 - static_cast<float>(i % 5) * 4;
            auto& o = s.create("rock" + std::to_string(i));
            o.transform().setPose({r * std::cos(a), 0.5f, r * std::sin(a)}, Quat::euler(0, 13.0f * i, 0));
            if (i % 3 == 0) {
                auto& c = o.addComponent<CylinderCollider>();
                c.radius = 0.4f;
                c.height = 3;
                c.center = {0, 1, 0};
            } else {
                o.addComponent<BoxCollider>().size = {1.6f, 1, 3};
            }
        }
        // 150 volumes on the path: coins, and finish markers that only arm the finish and stay.
        for (int i = 0; i < 150; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 150.0f;
            auto& o = s.create("volume" + std::to_string(i));
            o.setTag(i % coinShare_ == 0 ? "comp1" : "coin");
            o.transform().setPosition({kCircle * std::cos(a), 1.2f, kCircle * std::sin(a)});
            auto& c = o.addComponent<BoxCollider>();
            c.isTrigger = true;
            c.size = {1.2f, 1.2f, 1.2f};
            if (o.compareTag("coin")) coins.push_back(&o);
        }

        // On the circle at angle 0, heading along it (towards +z), with the centre on the driver's right.
        truck = &s.create("Truck");
        truck->setTag("Player");
        truck->transform().setPosition({kCircle, 0, 0});
        controller = &truck->addComponent<vehicle::TruckController>();
        auto& fire = s.create("Fire", truck);
        fire.setActive(false);
        auto& pick = s.create("PickSound", truck);
        AudioSource& pickSound = pick.addComponent<AudioSource>();
        pickSound.clip = std::make_shared<AudioClip>("pick", 0.3f);
        auto& player = truck->addComponent<PlayerScript>();
        player.completeImg = &completeImg;
        player.levelFailReason = &reason;
        player.coinsCounter = &text("coinsCounter", canvas);
        player.checkPointCounter = &text("checkPointCounter", canvas);
        player.levelFailPanel = failPanel;
        player.levelCompletePanel = &completePanel;
        player.FireObj = &fire;
        player.pickSound = &pickSound;
        auto& load = s.create("Cargo1", truck);
        const vehicle::CargoDesign crate;
        const vehicle::BedDesign& bed = controller->design.bed;
        for (float z : {2.2f, 1.1f, 0.0f})
            for (float x : {-0.55f, 0.55f}) {
                auto& c = s.create("crate", &load);
                c.setTag("Cargo");
                c.transform().setLocalPosition({bed.topCentre.x + x,
                                                bed.topCentre.y + crate.halfExtents.y + 0.01f,
                                                bed.topCentre.z + z});
                auto& rb = c.addComponent<Rigidbody>();
                rb.mass = crate.mass;
                rb.friction = crate.friction;
                rb.angularDamping = 0.1f;
                c.addComponent<BoxCollider>().size = crate.halfExtents * 2.0f;
                cargo.push_back(&c);
            }

        auto& timer = s.create("Countdown");
        countdown = &timer.addComponent<TimerTest>();
        countdown->levelTime = &text("levelTime", canvas);
        countdown->reason = &reason;
        countdown->LevelFailPanel = failPanel;
    }

    // Keeps the truck on its circle at 8 m/s: steers for a point on the circle 15 m ahead (pure pursuit).
    void steer() {
        const Vec3 p = truck->transform().position();
        const float a = std::atan2(p.z, p.x) + 15.0f / kCircle;
        const Vec3 ahead =
            truck->transform().inverseTransformPoint({kCircle * std::cos(a), 0, kCircle * std::sin(a)});
        const float toRight = std::atan2(-ahead.x, ahead.z);
        const float wheel =
            std::atan(2 * 4.55f * std::sin(toRight) / 15.0f) / (controller->design.maxSteerDegrees * kDegToRad);
        input().setDrive(DriveSeat::Script, {.throttle = std::clamp(0.3f * (8 - controller->speed()), 0.0f, 1.0f),
                                             .steer = std::clamp(wheel, -1.0f, 1.0f)});
    }
    void frame() {
        steer();
        app.frame(kFrame);
    }

    // Every three eighths of a lap, away from the truck: the coins it took come back, and the countdown is
    // topped up.
    bool refill() {
        const Vec3 p = truck->transform().position();
        const float at = std::atan2(p.z, p.x);
        if (std::fabs(std::remainder(at - lastRefill_, 2 * kPi)) < 0.75f * kPi) return false;
        lastRefill_ = at;
        for (GameObject* c : coins) c->setActive(true);
        countdown->timer = 600;
        return true;
    }

    int cargoOnBed() const {
        int n = 0;
        for (const GameObject* c : cargo)
            n += truck->transform().inverseTransformPoint(c->transform().position()).y > 1.25f;
        return n;
    }

  private:
    int coinShare_;
    float lastRefill_ = 0;
};

double median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_LevelSceneFrame(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    std::vector<double> frames, stepFrames;
    frames.reserve(1 << 20);
    stepFrames.reserve(1 << 20);
    std::uint64_t taken = 0;
    for (auto _ : state) {
        if (level.refill()) {
            state.PauseTiming();
            level.frame();  // the coins shown again join the world here, unmeasured
            state.ResumeTiming();
            continue;
        }
        level.steer();
        const auto steps = physics().stepCount();
        const float coinsBefore = PlayerScript::coins;
        const auto t0 = std::chrono::steady_clock::now();
        level.app.frame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        taken += PlayerScript::coins > coinsBefore;
        if (frames.size() < frames.capacity()) frames.push_back(us);
        if (physics().stepCount() != steps && stepFrames.size() < stepFrames.capacity())
            stepFrames.push_back(us);
    }
    state.counters["median_us"] = median(frames);
    state.counters["median_step_us"] = median(stepFrames);
    state.counters["speed_mps"] = level.controller->speed();
    state.counters["coins_taken"] = static_cast<double>(taken);
    state.counters["cargo_on_bed"] = level.cargoOnBed();
    state.counters["bodies"] = static_cast<double>(physics().bodyCount());
    state.counters["failed"] = level.failPanel->activeSelf();
}
// Two volumes in three are coins (taken, and shown again later); or every volume stays in the world.
BENCHMARK(BM_LevelSceneFrame)
    ->ArgName("coinShare")
    ->Arg(3)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
