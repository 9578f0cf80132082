#pragma once
// The level rig with real physics under it: a road on the level's ground body, the truck driven by its
// vehicle controller, its cargo set of loose crates shown a second into the level, the lane buttons and
// the steering-scheme switch. Its contacts come from the physics world, never from the test; a test adds
// the tagged volumes and bodies of its story and drives through eng::input(), as a player would.
//
// The road runs along the world x axis and is driven towards -x, so the driver's left is +z.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "game/level/change_lane.hpp"
#include "game/level/control_main.hpp"
#include "game/level/luggage_controller.hpp"
#include "level_rig.hpp"
#include "packages/vehicle/cargo.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace leveltest {

// Records what a body's or volume's scripts hear, with the game time of each notification.
struct Heard : eng::Component {
    struct Entry {
        eng::ContactKind kind;
        std::string other;
        double time;
    };
    std::vector<Entry> entries;
    void onTriggerEnter(eng::GameObject& o) override { note(eng::ContactKind::TriggerEnter, o); }
    void onTriggerStay(eng::GameObject& o) override { note(eng::ContactKind::TriggerStay, o); }
    void onCollisionEnter(eng::GameObject& o) override { note(eng::ContactKind::CollisionEnter, o); }
    int count(eng::ContactKind k, const std::string& otherPrefix = "") const {
        int n = 0;
        for (const Entry& e : entries) n += e.kind == k && e.other.rfind(otherPrefix, 0) == 0;
        return n;
    }
    const Entry* first(eng::ContactKind k, const std::string& otherPrefix = "") const {
        for (const Entry& e : entries)
            if (e.kind == k && e.other.rfind(otherPrefix, 0) == 0) return &e;
        return nullptr;
    }

  private:
    void note(eng::ContactKind k, eng::GameObject& o) { entries.push_back({k, o.name(), app().time().time}); }
};

// On-screen controls of the driving HUD, in reference pixels.
namespace drivespot {
constexpr eng::Rect scheme{1100, 400, 120, 120};  // the one shown steering-scheme button
constexpr eng::Rect left{40, 560, 120, 120}, right{180, 560, 120, 120};
constexpr eng::Rect wheel{60, 300, 240, 240};
constexpr eng::Rect gas{1140, 560, 100, 120}, brake{1020, 560, 100, 120};
}  // namespace drivespot

struct DrivingOptions {
    std::optional<float> barrierAt;  // x of the level's gate barrier across the road, if it has one
    int crates = 6;
};

struct DrivingLevel {
    static constexpr float kRoadHalfWidth = 5;
    static constexpr float kTerrainTop = -0.3f;  // the ground body lies a little below the road

    DrivingOptions options;
    LevelRig rig;

    // Set afresh at every build of the gameplay scene.
    eng::GameObject *road = nullptr, *cargoSet = nullptr, *barrier = nullptr;
    eng::GameObject *touchBtn = nullptr, *steerBtn = nullptr, *tiltBtn = nullptr;
    std::vector<eng::GameObject*> cargo;
    vehicle::TruckController* controller = nullptr;
    ControlMain* controlMain = nullptr;
    ChangeLane* lanes = nullptr;
    Heard* groundHeard = nullptr;  // what the level's ground body hears
    Heard* truckHeard = nullptr;   // what the truck's scripts hear

    explicit DrivingLevel(DrivingOptions o = {})
        : options(o), rig(LevelOptions{.furnish = [this](LevelRig&, eng::Scene& s) { furnish(s); }}) {
        rig.app.addSystem<eng::PhysicsSystem>();
        eng::input().setAcceleration({0, 0, -1});  // lying flat
        rig.startLevel(1);
        run(1.5);  // settled on the springs, and the cargo shown at 1 s has settled on the bed
    }

    eng::Application& app() { return rig.app; }

    void run(double seconds) { runFor(rig.app, seconds); }
    void drive(double seconds, eng::DriveCommand d) {
        eng::input().setDrive(eng::DriveSeat::Script, d);
        run(seconds);
    }
    // Holds the truck near `target` m/s with the scripted throttle, steering by `steer`.
    void cruise(double seconds, float target, float steer = 0) {
        const double end = rig.app.time().unscaledTime + seconds - 1e-9;
        while (rig.app.time().unscaledTime < end) {
            eng::input().setDrive(eng::DriveSeat::Script, {.throttle = std::clamp(0.4f * (target - speed()), 0.0f, 1.0f), .steer = steer});
            rig.app.frame(kFrame);
        }
    }
    // Frames with the drive until pred holds; the frames run, or -1 if it did not within maxSeconds.
    template <class P>
    int driveUntil(eng::DriveCommand d, P pred, double maxSeconds = 30) {
        eng::input().setDrive(eng::DriveSeat::Script, d);
        return runUntil(rig.app, pred, static_cast<int>(maxSeconds * 60));
    }

    eng::Vec3 truckAt() const { return rig.truck->transform().position(); }
    float speed() const { return controller->speed(); }
    // Degrees turned to the right of the road's heading (-x).
    float headingRight() const {
        const eng::Vec3 f = rig.truck->transform().rotation() * eng::Vec3{0, 0, 1};
        return std::atan2(-f.z, -f.x) * eng::kRadToDeg;
    }

    // A trigger volume with the tag, centred at `at`.
    eng::GameObject& volume(const std::string& tag, eng::Vec3 at, eng::Vec3 size) {
        eng::GameObject& o = rig.tagged(tag);
        o.transform().setPosition(at);
        auto& c = o.addComponent<eng::BoxCollider>();
        c.isTrigger = true;
        c.size = size;
        return o;
    }
    // A volume across the road, `ahead` metres in front of the truck.
    eng::GameObject& across(const std::string& tag, float ahead, float depth = 2) {
        return volume(tag, {truckAt().x - ahead, 1, 0}, {depth, 2, 2 * kRoadHalfWidth});
    }
    // A static solid box with the tag.
    eng::GameObject& solid(const std::string& tag, eng::Vec3 at, eng::Vec3 size) {
        eng::GameObject& o = rig.tagged(tag);
        o.transform().setPosition(at);
        o.addComponent<eng::BoxCollider>().size = size;
        return o;
    }

    // Where a world point lies in the truck's frame.
    eng::Vec3 onTruck(eng::Vec3 p) const { return rig.truck->transform().inverseTransformPoint(p); }
    bool onBed(const eng::GameObject& crate) const {
        const eng::Vec3 p = onTruck(crate.transform().position());
        const vehicle::BedDesign& bed = controller->design.bed;
        return std::fabs(p.x - bed.topCentre.x) < bed.halfWidth &&
               std::fabs(p.z - bed.topCentre.z) < bed.halfLength && p.y > bed.topCentre.y;
    }
    int cargoOnBed() const {
        int n = 0;
        for (const eng::GameObject* c : cargo) n += onBed(*c);
        return n;
    }

    // The bytes of the truck's and the cargo's poses, for comparing runs.
    std::vector<unsigned char> poseBytes() const {
        std::vector<unsigned char> out;
        auto add = [&](const eng::GameObject& o) {
            const eng::Vec3 p = o.transform().position();
            const eng::Quat q = o.transform().rotation();
            const float f[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            const auto* b = reinterpret_cast<const unsigned char*>(f);
            out.insert(out.end(), b, b + sizeof f);
        };
        add(*rig.truck);
        for (const eng::GameObject* c : cargo) add(*c);
        return out;
    }

  private:
    static eng::GameObject& button(eng::Scene& s, eng::GameObject& canvas, const std::string& name,
                                   eng::Rect r) {
        return makeButton(s, canvas, name, r);
    }

    void furnish(eng::Scene& s) {
        // The road on the level's ground body, which the cargo must not touch.
        road = &s.create("Road");
        road->transform().setPosition({-270, -0.5f, 0});
        road->addComponent<eng::BoxCollider>().size = {600, 1, 2 * kRoadHalfWidth};
        rig.ground->transform().setPosition({0, kTerrainTop - 0.5f, 0});
        rig.ground->addComponent<eng::BoxCollider>().size = {2000, 1, 2000};
        groundHeard = &rig.ground->addComponent<Heard>();

        // The truck, facing down the road, with its controls.
        eng::GameObject& truck = *rig.truck;
        truck.transform().setPose({0, 0, 0}, eng::Quat::euler(0, -90, 0));
        truckHeard = &truck.addComponent<Heard>();
        auto& canvas = s.create("DriveCanvas");
        canvas.addComponent<eng::Canvas>();
        controller = &truck.addComponent<vehicle::TruckController>();
        controller->gasPedal = button(s, canvas, "gasPedal", drivespot::gas).getComponent<eng::Button>();
        controller->brakePedal =
            button(s, canvas, "brakePedal", drivespot::brake).getComponent<eng::Button>();
        controller->leftButton = button(s, canvas, "leftButton", drivespot::left).getComponent<eng::Button>();
        controller->rightButton =
            button(s, canvas, "rightButton", drivespot::right).getComponent<eng::Button>();
        auto& wheel = s.create("steeringWheel", &canvas);
        auto& rect = wheel.addComponent<eng::UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.offsetMin = {drivespot::wheel.x, drivespot::wheel.y};
        rect.offsetMax = {drivespot::wheel.x + drivespot::wheel.w, drivespot::wheel.y + drivespot::wheel.h};
        controller->steeringWheel = &rect;

        // The steering-scheme switch: the scene starts in the touch scheme, showing the wheel's button.
        controlMain = &truck.addComponent<ControlMain>();
        touchBtn = &button(s, canvas, "touchBtn", drivespot::scheme);
        steerBtn = &button(s, canvas, "SteerBtn", drivespot::scheme);
        tiltBtn = &button(s, canvas, "tiltBtn", drivespot::scheme);
        touchBtn->setActive(false);
        tiltBtn->setActive(false);
        touchBtn->getComponent<eng::Button>()->bind("ControlMain.touch", [this] { controlMain->touch(); });
        steerBtn->getComponent<eng::Button>()->bind("ControlMain.steer", [this] { controlMain->steer(); });
        tiltBtn->getComponent<eng::Button>()->bind("ControlMain.Tilt", [this] { controlMain->Tilt(); });
        controlMain->touchBtn = touchBtn;
        controlMain->SteerBtn = steerBtn;
        controlMain->tiltBtn = tiltBtn;

        auto& laneButtons = s.create("LaneButtons");
        lanes = &laneButtons.addComponent<ChangeLane>();
        lanes->Player = &truck;

        // The level's cargo: loose crates on the bed, each a body of its own, hidden until shown.
        cargoSet = &s.create("Cargo1", &truck);
        cargo.clear();
        const vehicle::CargoDesign crate;
        const vehicle::BedDesign& bed = controller->design.bed;
        const float xs[2] = {-0.55f, 0.55f}, zs[3] = {2.2f, 1.1f, 0.0f};
        for (int i = 0; i < options.crates; ++i) {
            auto& c = s.create("crate" + std::to_string(i), cargoSet);
            c.setTag("Cargo");
            c.transform().setLocalPosition({bed.topCentre.x + xs[i % 2],
                                            bed.topCentre.y + crate.halfExtents.y + 0.01f,
                                            bed.topCentre.z + zs[(i / 2) % 3]});
            auto& rb = c.addComponent<eng::Rigidbody>();
            rb.mass = crate.mass;
            rb.friction = crate.friction;
            rb.angularDamping = 0.1f;
            c.addComponent<eng::BoxCollider>().size = crate.halfExtents * 2.0f;
            cargo.push_back(&c);
        }
        cargoSet->setActive(false);
        auto& setup = s.create("LevelSetup");
        setup.addComponent<luggageController>().samaan.push_back(cargoSet);

        // The level's gate: its barrier, a kinematic body on the gate's animated object, rises with it.
        barrier = nullptr;
        if (options.barrierAt) {
            eng::GameObject& gate = rig.gates->gameObject().child(0);
            gate.parent()->transform().setPosition({*options.barrierAt, 0, 0});
            barrier = &s.create("Barrier", &gate);
            barrier->transform().setLocalPosition({0, 1.5f, 0});
            barrier->addComponent<eng::Rigidbody>().isKinematic = true;
            barrier->addComponent<eng::BoxCollider>().size = {1, 3, 2 * kRoadHalfWidth};
        }
    }
};

}  // namespace leveltest
