#include "app/drivers/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "content/levels.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/roads/road_builder.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace hr {

namespace {

constexpr float kTopSpeed = 19.0f;
constexpr float kSideAccel = 2.2f;   // m/s^2 in curves: gentle enough for loose cargo
constexpr float kStopDecel = 2.2f;   // m/s^2 when stopping for the finish
constexpr float kLaneWidth = 3.0f;

// The button whose binding is given, shown and pressable, or nullptr.
eng::Button* buttonBound(eng::Scene& s, const std::string& binding) {
    eng::Button* found = nullptr;
    s.forEachObject([&](eng::GameObject& o) {
        if (found != nullptr || !o.activeInHierarchy()) return;
        if (auto* b = o.getComponent<eng::Button>(); b != nullptr && b->binding == binding && b->interactable)
            found = b;
    });
    return found;
}

bool press(eng::Scene& s, const std::string& binding) {
    eng::Button* b = buttonBound(s, binding);
    if (b == nullptr) return false;
    const auto* r = b->gameObject().getComponent<eng::UiRect>();
    if (r == nullptr) return false;
    eng::ui().click(r->screenRect().center());
    return true;
}

bool within(const std::vector<content::Span>& spans, float d) {
    return std::any_of(spans.begin(), spans.end(), [d](const content::Span& s) { return d >= s.from && d <= s.to; });
}

}  // namespace

void Autopilot::release(eng::Application&) { eng::input().setDrive(eng::DriveSeat::Script, {}); }

void Autopilot::beforeFrame(eng::Application& app) {
    eng::InputSystem& in = eng::input();
    if (!app.hasActiveScene() || app.activeSceneIndex() != 2) {
        // Outside a level the autopilot only lets go; a scenario or a player presses the menu.
        in.setDrive(eng::DriveSeat::Script, {});
        return;
    }
    if (app.sceneLoads() != sceneLoads_) {
        sceneLoads_ = app.sceneLoads();
        distance_ = -1;
        laneCooldownUntil_ = 0;
    }
    eng::Scene& scene = app.activeScene();
    eng::GameObject* truckObj = scene.find("Truck");
    auto* truck = truckObj ? truckObj->getComponent<vehicle::TruckController>() : nullptr;
    if (truck == nullptr || truck->truck() == nullptr || app.timeScale() == 0) {
        in.setDrive(eng::DriveSeat::Script, {.brake = 1});
        return;
    }
    const int n = MainMenu::levelNo;
    const bool inLevel = n >= 1 && n <= content::kLevelCount;
    const content::LevelFile* lf = inLevel ? &content::level(n) : nullptr;
    const roads::Route& route = inLevel ? lf->route : content::freeDriveRoute();

    const eng::Vec3 pos = truckObj->transform().position();
    const float v = truck->speed();
    distance_ = route.closestDistance(pos, distance_, 40);
    const float d = distance_;
    const float offset = route.offsetOf(pos, d);

    // Which offset to drive at: a lane away from what lies ahead, or the coin in front.
    float want = 0;
    if (lf != nullptr && (within(lf->lanes, d) || within(lf->lanes, d + 30))) {
        const float lane = std::clamp(std::round(offset / kLaneWidth), -1.0f, 1.0f);
        // How far ahead the lane is clear. A lane beside the truck counts what lies next to its whole length
        // (about 7 m), since a lane change moves all of the truck at once.
        auto clearance = [&](float l) {
            const float behind = l == lane ? 2.0f : 6.0f;
            float nearest = 1e9f;
            for (const auto* list : {&lf->stones, &lf->mines})
                for (const content::Placement& p : *list)
                    if (p.at > d - behind && std::fabs(p.offset - l * kLaneWidth) < 1.8f)
                        nearest = std::min(nearest, p.at - d);
            return nearest;
        };
        float best = lane;
        float bestClear = clearance(lane);
        if (bestClear < 45) {
            // Of the lanes a press or two away, the one whose next obstacle is farthest.
            for (float l : {lane - 1, lane + 1, lane - 2, lane + 2}) {
                if (l < -1 || l > 1) continue;
                const float c = clearance(l);
                if (c < 8) continue;  // something beside the truck: not now
                const float score = c - (std::fabs(l - lane) > 1 ? 15 : 0);
                if (score > bestClear + 5) {
                    best = l;
                    bestClear = score;
                }
            }
        }
        if (best != lane && app.time().time >= laneCooldownUntil_) {
            // Lane buttons move the truck along world z: +z is the left lane where these roads run.
            press(scene, best > lane ? "ChangeLane.LeftBtn" : "ChangeLane.RightBtn");
            laneCooldownUntil_ = app.time().time + 0.35;
        }
        want = lane * kLaneWidth;
    } else if (lf != nullptr) {
        for (const content::Placement& c : lf->coins)
            if (c.at > d && c.at < d + 30 && std::fabs(c.offset) <= 2.0f) {
                want = c.offset;
                break;
            }
        for (const content::Placement& c : lf->timers)
            if (c.at > d && c.at < d + 30 && std::fabs(c.offset) <= 2.0f) {
                want = c.offset;
                break;
            }
    }

    // Steering: aim at a point on the chosen line a little ahead.
    const float look = std::clamp(5.0f + 0.55f * std::fabs(v), 6.0f, 16.0f);
    const eng::Vec3 aim = route.place(d + look, want);
    const eng::Vec3 local = truckObj->transform().rotation().inverse() * (aim - pos);
    const float angle = std::atan2(local.x, std::max(local.z, 0.1f));  // positive: the aim is to the left
    const float steer = std::clamp(-angle / (32.0f * eng::kDegToRad) * 1.15f, -1.0f, 1.0f);

    // Speed: what the curves ahead allow, and a stop in the finish zone.
    float target = kTopSpeed;
    const float horizon = std::fabs(v) * 2.5f + 20;
    for (float s = 0; s <= horizon; s += 3) {
        const float k = std::fabs(route.curvature(d + s, 8));
        if (k > 1e-4f) {
            // Brake for it in time: what we may go now to reach the bend's speed at the bend.
            const float bend = std::sqrt(kSideAccel / k);
            target = std::min(target, std::sqrt(bend * bend + 2 * kStopDecel * s));
        }
    }
    if (lf != nullptr) {
        const float toFinish = lf->finish - d;
        target = std::min(target, std::sqrt(2 * kStopDecel * std::max(0.0f, toFinish)));
        if (toFinish < 2) target = 0;
    } else {
        target = std::min(target, 14.0f);  // free driving: a relaxed pace
    }
    targetSpeed_ = target;
    const float err = target - v;
    eng::DriveCommand out;
    out.steer = steer;
    if (target <= 0.01f) {
        out.brake = 1;
    } else if (err > 0) {
        out.throttle = std::clamp(err * 0.4f, 0.15f, 0.8f);
    } else if (err < -0.6f) {
        out.brake = std::clamp(-err * 0.25f, 0.0f, 0.6f);
    }
    in.setDrive(eng::DriveSeat::Script, out);
}

}  // namespace hr
