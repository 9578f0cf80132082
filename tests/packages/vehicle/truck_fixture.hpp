#pragma once
// A flat road with the standard truck on it, and optionally six crates on its bed.
#include <memory>
#include <vector>

#include "engine/physics/world.hpp"
#include "packages/vehicle/cargo.hpp"
#include "packages/vehicle/truck.hpp"

namespace truck_test {

using namespace eng;
using namespace eng::phys;
using namespace vehicle;

constexpr std::uint64_t kGroundKey = 1;
constexpr std::uint64_t kTruckKey = 2;
constexpr std::uint64_t kFirstCargoKey = 10;

inline Pose heading(float yawDegrees, Vec3 at = {}) {
    return {at, Quat::euler(0, yawDegrees, 0)};
}

struct Road {
    World world;
    BodyId ground;
    std::unique_ptr<Truck> truck;
    std::vector<BodyId> cargo;
    std::vector<ContactEvent> events;  // every event of every step so far

    explicit Road(bool withCargo = false, const Pose& start = heading(0)) {
        BodyDef g;
        g.shapes = {{BoxShape{{3000, 0.5f, 3000}}, {}}};
        g.pose = {{0, -0.5f, 0}, Quat::identity()};
        g.key = kGroundKey;
        ground = world.createBody(g);
        truck = std::make_unique<Truck>(world, standardTruck(), start, kTruckKey);
        if (withCargo) loadSixCrates();
        run(1.0f);  // settle on the springs
    }

    // Two columns of three 0.9 m crates, 0.2 m apart, the front row against the cab.
    void loadSixCrates() {
        const CargoDesign crate;
        std::uint64_t key = kFirstCargoKey;
        for (float z : {2.2f, 1.1f, 0.0f})
            for (float x : {-0.55f, 0.55f})
                cargo.push_back(world.createBody(
                    cargoBody(crate, truck->bedPose(x, z, crate.halfExtents.y + 0.01f), key++)));
    }

    // Steps the world for `seconds` through advance(), at the engine's 60 frames a second.
    void run(float seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i)
            world.advance(1.0f / 60.0f, [&] {
                events.insert(events.end(), world.events().begin(), world.events().end());
                return true;
            });
    }
    void drive(float seconds, eng::DriveCommand input) {
        truck->setInput(input);
        run(seconds);
    }
    // Full throttle until the truck goes at least `speed`, for at most `limit` seconds.
    void speedUpTo(float speed, float limit = 20) {
        truck->setInput({1, 0, 0});
        for (float t = 0; truck->forwardSpeed() < speed && t < limit; t += 1.0f / 60) run(1.0f / 60);
    }

    // Where a world point lies in the truck's frame.
    Vec3 local(const Vec3& p) const { return truck->pose().inverse().transformPoint(p); }

    bool onBed(BodyId crate) const {
        const Vec3 p = local(world.pose(crate)->position);
        const BedDesign& bed = truck->design().bed;
        return std::fabs(p.x - bed.topCentre.x) < bed.halfWidth &&
               std::fabs(p.z - bed.topCentre.z) < bed.halfLength && p.y > bed.topCentre.y;
    }
    int cargoOnBed() const {
        int n = 0;
        for (BodyId c : cargo) n += onBed(c);
        return n;
    }
    // Crates that have touched the ground so far, each counted once.
    int cargoThatTouchedTheGround() const {
        std::vector<std::uint64_t> keys;
        for (const ContactEvent& e : events)
            if (e.kind == EventKind::CollisionEnter && e.keyA == kGroundKey && e.keyB >= kFirstCargoKey &&
                std::find(keys.begin(), keys.end(), e.keyB) == keys.end())
                keys.push_back(e.keyB);
        return static_cast<int>(keys.size());
    }
};

}  // namespace truck_test
