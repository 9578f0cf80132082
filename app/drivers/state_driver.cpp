#include "app/drivers/state_driver.hpp"

#include <algorithm>
#include <cmath>

#include "content/levels.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/input_mapper.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace hr {

namespace {

constexpr int kGameplayScene = 2;
constexpr float kLaneWidth = 3.0f;
constexpr float kCruise = 17.0f;      // m/s: what a person holds on an open road
constexpr float kSideAccel = 1.8f;    // m/s^2 a person takes a bend at, with a load on the back
constexpr float kPlanDecel = 2.0f;    // m/s^2 a person plans to slow down by
constexpr float kWheelbase = 4.5f;    // m, as the truck feels to drive
constexpr float kFrame = 1.0f / 60;  // the frame a key is held for, at the game's fixed step

bool within(const std::vector<content::Span>& spans, float d) {
    return std::any_of(spans.begin(), spans.end(), [d](const content::Span& s) { return d >= s.from && d <= s.to; });
}

eng::Vec3 forwardOf(float heading) { return {std::sin(heading), 0, std::cos(heading)}; }
eng::Vec3 leftOf(float heading) { return {std::cos(heading), 0, -std::sin(heading)}; }

float wrap(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

}  // namespace

void StateDriver::release(eng::Application& app) {
    keys_.releaseAll();
    keys_.beforeFrame(app, kFrame);
    steerDir_ = 0;
    steerFramesLeft_ = 0;
}

StateDriver::Seen StateDriver::look(eng::Application& app, eng::GameObject& truck, float speed) {
    const int n = MainMenu::levelNo;
    const content::LevelFile& lf = content::level(n);
    const roads::Route& route = lf.route;
    Seen s;
    s.at = app.time().time;
    s.position = truck.transform().position();
    const eng::Vec3 f = truck.transform().rotation() * eng::Vec3{0, 0, 1};
    s.heading = std::atan2(f.x, f.z);
    s.speed = speed;
    along_ = route.closestDistance(s.position, along_, 40);
    s.along = along_;
    // The road ahead until it is too far or turns out of the view.
    const float halfAngle = limits_.viewHalfAngle * eng::kDegToRad;
    s.visibleTo = s.along;
    for (float d = s.along + 1; d <= std::min(route.length(), s.along + limits_.viewDistance); d += 1) {
        const eng::Vec3 p = route.place(d, 0) - s.position;
        const float ahead = p.x * f.x + p.z * f.z, side = p.x * f.z - p.z * f.x;
        if (std::sqrt(ahead * ahead + side * side) > limits_.viewDistance) break;
        // What is just in front is seen whatever the angle: the camera sits behind and above the truck.
        if (d - s.along > 10 && std::fabs(std::atan2(side, ahead)) > halfAngle) break;
        s.visibleTo = d;
    }
    s.lanes = within(lf.lanes, s.along);
    for (const auto* list : {&lf.stones, &lf.mines})
        for (const content::Placement& p : *list)
            if (p.at > s.along - 4 && p.at <= s.visibleTo) s.obstacles.push_back({p.at, p.offset});
    s.finish = lf.finish;
    s.finishInView = lf.finish <= s.visibleTo + 8;
    return s;
}

void StateDriver::decide(eng::Application& app, const Seen& seen, const Seen* before) {
    ++decisions_;
    const content::LevelFile& lf = content::level(MainMenu::levelNo);
    const roads::Route& route = lf.route;
    const float v = seen.speed;

    // Where the truck will be when the hands act: what was seen, carried on by the reaction time.
    float yawRate = 0;
    if (before != nullptr && seen.at > before->at)
        yawRate = wrap(seen.heading - before->heading) / static_cast<float>(seen.at - before->at);
    const float lag = static_cast<float>(limits_.reaction);
    const float heading = seen.heading + yawRate * lag;
    const eng::Vec3 pos = seen.position + forwardOf(seen.heading + yawRate * lag * 0.5f) * (v * lag);
    const float d = route.closestDistance(pos, seen.along, 30);
    const float offset = route.offsetOf(pos, d);

    // Which line to keep: the lane clear of what lies ahead on three-lane stretches, else the middle.
    float want = 0;
    if (seen.lanes) {
        const float lane = std::clamp(std::round(offset / kLaneWidth), -1.0f, 1.0f);
        auto clearance = [&](float l) {
            const float behind = l == lane ? 2.0f : 6.0f;  // a lane change moves the whole truck at once
            float nearest = 1e9f;
            for (const Seen::Thing& t : seen.obstacles)
                if (t.at > d - behind && std::fabs(t.offset - l * kLaneWidth) < 1.8f) nearest = std::min(nearest, t.at - d);
            return nearest;
        };
        float best = lane, bestClear = clearance(lane);
        if (bestClear < 45)
            // Of the lanes a press or two away, the one whose next obstacle is farthest.
            for (float l : {lane - 1, lane + 1, lane - 2, lane + 2}) {
                if (l < -1 || l > 1) continue;
                const float c = clearance(l);
                if (c < 8) continue;  // something beside the truck: not now
                const float score = c - (std::fabs(l - lane) > 1 ? 15 : 0);
                if (score > bestClear + 5) best = l, bestClear = score;
            }
        if (best != lane && seen.at >= laneReadyAt_) {
            // The lane keys move the truck across at once: z to the left lane, x to the right.
            keys_.down(best > lane ? PlayerKey::Z : PlayerKey::X);
            laneReadyAt_ = seen.at + 0.4;
        }
        want = lane * kLaneWidth;
    }

    // Steering: aim at a point on that line a little ahead, on the road that is in view.
    const float reach = std::max(3.0f, seen.visibleTo - d);
    const float look = std::min(std::clamp(4.0f + 0.6f * std::fabs(v), 7.0f, 18.0f), reach);
    const eng::Vec3 toAim = route.place(d + look, want) - pos;
    const float ahead = toAim.x * forwardOf(heading).x + toAim.z * forwardOf(heading).z;
    const float side = toAim.x * leftOf(heading).x + toAim.z * leftOf(heading).z;
    const float alpha = std::atan2(side, std::max(ahead, 0.5f));
    const float dist = std::max(1.0f, std::sqrt(ahead * ahead + side * side));
    const float bend = std::atan(2 * std::sin(alpha) / dist * kWheelbase);  // positive: to the left
    const vehicle::MapperTuning feel;
    const float lock = 32.0f * eng::kDegToRad * vehicle::InputMapper(feel).lockAt(v);
    const float wantSteer = std::clamp(-bend / lock, -1.0f, 1.0f);  // positive: to the right

    // Of the taps the hands can make in the next moment (none, or a key held for some frames), the one
    // whose steering comes closest on average to what is wanted, as the driver feels the wheels turn.
    const int window = std::max(1, static_cast<int>(std::lround(limits_.decideEvery / kFrame)));
    int bestDir = 0, bestFrames = 0;
    float bestErr = 1e9f;
    for (int dir : {-1, 0, 1})
        for (int k = dir == 0 ? 0 : 1; k <= (dir == 0 ? 0 : window); ++k) {
            float s = steerEstimate_, sum = 0;
            for (int i = 0; i < window; ++i) {
                const float target = i < k ? static_cast<float>(dir) : 0.0f;
                const bool straightening = target == 0 || target * s < 0;
                const float rate = straightening ? feel.buttonReturnPerSecond : feel.buttonSteerPerSecond;
                s += std::clamp(target - s, -rate * kFrame, rate * kFrame);
                sum += s;
            }
            const float err = std::fabs(sum / static_cast<float>(window) - wantSteer);
            if (err < bestErr - 1e-4f) bestErr = err, bestDir = dir, bestFrames = k;
        }
    steerDir_ = bestDir;
    steerFramesLeft_ = bestFrames;

    // Speed: what the bends in view allow, what can be stopped for within the view, and the finish.
    float target = kCruise;
    for (float s = 0; s <= seen.visibleTo - d; s += 2) {
        const float k = std::fabs(route.curvature(d + s, 8));
        if (k > 1e-4f) target = std::min(target, std::sqrt(kSideAccel / k + 2 * kPlanDecel * s));
    }
    target = std::min(target, std::sqrt(2 * 3.0f * std::max(0.0f, seen.visibleTo - d - 5)) + 3);
    bool stop = false;
    if (seen.finishInView) {
        const float toFinish = seen.finish - d;
        target = std::min(target, std::sqrt(2 * kPlanDecel * std::max(0.0f, toFinish - 1)));
        stop = toFinish < 2.5f;
    }
    const bool gas = !stop && v < target - 0.3f;
    // The brake key reverses a truck that stands: let go of it once stopped.
    const bool brake = stop ? v > 0.4f : v > target + 1.2f;
    gas ? keys_.down(PlayerKey::Up) : keys_.up(PlayerKey::Up);
    brake ? keys_.down(PlayerKey::Down) : keys_.up(PlayerKey::Down);
    (void)app;
}

void StateDriver::beforeFrame(eng::Application& app) {
    keys_.up(PlayerKey::Z);  // a lane key is a tap
    keys_.up(PlayerKey::X);
    const int n = MainMenu::levelNo;
    eng::GameObject* truck = nullptr;
    vehicle::TruckController* controller = nullptr;
    if (app.hasActiveScene() && app.activeSceneIndex() == kGameplayScene && n >= 1 && n <= content::kLevelCount) {
        truck = app.activeScene().find("Truck");
        controller = truck != nullptr ? truck->getComponent<vehicle::TruckController>() : nullptr;
    }
    if (controller == nullptr || controller->truck() == nullptr) {
        keys_.releaseAll();
        keys_.beforeFrame(app, kFrame);
        return;
    }
    if (app.sceneLoads() != sceneLoads_) {
        sceneLoads_ = app.sceneLoads();
        memory_.clear();
        along_ = -1;
        nextDecision_ = 0;
        laneReadyAt_ = 0;
    }
    if (app.timeScale() > 0) {
        const double now = app.time().time;
        memory_.push_back(look(app, *truck, controller->speed()));
        while (memory_.size() > 2 && memory_[1].at <= now - limits_.reaction - 0.5) memory_.pop_front();
        if (now >= nextDecision_) {
            // The latest sight that is old enough to act on, and one a decision before it for the turn rate.
            const Seen* seen = nullptr;
            const Seen* before = nullptr;
            for (const Seen& s : memory_)
                if (s.at <= now - limits_.reaction + 1e-6) seen = &s;
            if (seen != nullptr) {
                for (const Seen& s : memory_)
                    if (s.at <= seen->at - limits_.decideEvery + 1e-6) before = &s;
                decide(app, *seen, before);
                nextDecision_ = now + limits_.decideEvery - 1e-6;
            }
        }
        // The steering key, held for the frames the last decision asked.
        const float rateUp = vehicle::MapperTuning{}.buttonSteerPerSecond, rateBack = vehicle::MapperTuning{}.buttonReturnPerSecond;
        const bool holding = steerFramesLeft_ > 0 && steerDir_ != 0;
        if (!holding || steerDir_ > 0) keys_.up(PlayerKey::Left);
        if (!holding || steerDir_ < 0) keys_.up(PlayerKey::Right);
        if (holding) {
            keys_.down(steerDir_ < 0 ? PlayerKey::Left : PlayerKey::Right);
            --steerFramesLeft_;
        }
        const float target = holding ? static_cast<float>(steerDir_) : 0.0f;
        const bool straightening = target == 0 || target * steerEstimate_ < 0;
        const float rate = (straightening ? rateBack : rateUp) * kFrame;
        steerEstimate_ += std::clamp(target - steerEstimate_, -rate, rate);
    }
    keys_.beforeFrame(app, kFrame);
}

}  // namespace hr
