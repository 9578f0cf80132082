// How the truck answers a person's keys, measured through the player's key path (app/player_keys) on the
// levels' own roads: how far a held key and a short tap turn it against the road at 15 to 60 km/h, how
// long a tap takes to show, and whether a tapping driver's corrections settle and the cargo stays on
// through the bends at a careful pace. Each case prints its figures ("[ figures ]") and holds them to
// what a person can drive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>

#include "app/player_keys.hpp"
#include "content/gameplay_scene.hpp"
#include "content/levels.hpp"
#include "content/plain_ui.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;

float wrapPi(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

// One level, headless, driven by keys.
struct Drive {
    Application app;
    hr::PlayerKeys keys;
    int level;
    float along = -1;

    explicit Drive(int n, int truck = 1) : level(n) {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        MainMenu::levelNo = n;
        MainMenu::carNumber = truck;
        MainMenu::soundNo = 1;
        app.registerScene(2, "GameplayScene", [](Scene& s) { content::buildGameplayWorldAndScripts(s, testui::make(s)); });
        app.start(2);
    }
    const roads::Route& route() const { return content::level(level).route; }
    GameObject& truck() { return *app.activeScene().find("Truck"); }
    vehicle::TruckController& controller() { return *truck().getComponent<vehicle::TruckController>(); }
    bool running() const { return app.timeScale() != 0; }
    void frame() {
        keys.beforeFrame(app, kFrame);
        app.frame(kFrame);
    }
    void hold(hr::PlayerKey k, bool on) { on ? keys.down(k) : keys.up(k); }
    // The truck against the road: its heading to the road's (+ to the left), its offset (+ left), where.
    struct Pose {
        float against, offset, along, speed;
    };
    Pose pose() {
        const Vec3 p = truck().transform().position(), f = truck().transform().forward();
        along = route().closestDistance(p, along, 30);
        const Vec3 t = route().at(along).tangent;
        return {wrapPi(std::atan2(f.x, f.z) - std::atan2(t.x, t.z)), route().offsetOf(p, along), along,
                controller().speed()};
    }
    // The truck's heading about up (radians, + to the left) and where it is.
    float yaw() {
        const Vec3 f = truck().transform().forward();
        return std::atan2(f.x, f.z);
    }
    Vec3 at() { return truck().transform().position(); }
    // The farthest any cargo piece has slid from where it sat on the bed, in m.
    float cargoSlide(std::vector<Vec3>& rest) {
        GameObject* set = truck().find("Cargo" + std::to_string(level));
        if (set == nullptr || !set->activeSelf()) return 0;
        const Quat inv = truck().transform().rotation().inverse();
        float worst = 0;
        std::size_t i = 0;
        for (GameObject* piece : set->children()) {
            const Vec3 local = inv * (piece->transform().position() - truck().transform().position());
            if (rest.size() <= i) rest.push_back(local);
            worst = std::max(worst, (local - rest[i]).length());
            ++i;
        }
        return worst;
    }
    // Puts the truck on the centre line at a distance, facing along the road, and brings it up to
    // `kmh` with the gas key, kept straight by the scripted steering; the cargo comes up to speed with it.
    void upTo(float d, float kmh) {
        const roads::Frame f = route().at(d);
        truck().transform().setPose(f.position + Vec3{0, 0.05f, 0},
                                    Quat::euler(0, std::atan2(f.tangent.x, f.tangent.z) * kRadToDeg, 0));
        along = d;
        for (int i = 0; i < 90; ++i) frame();  // settles, and the cargo is shown
        for (int i = 0; i < 60 * 20 && controller().speed() < kmh / 3.6f && running(); ++i) {
            const Pose p = pose();
            input().setDrive(eng::DriveSeat::Script, {.steer = std::clamp(0.4f * p.offset + 3 * p.against, -1.0f, 1.0f)});
            hold(hr::PlayerKey::Up, true);
            frame();
        }
        input().setDrive(eng::DriveSeat::Script, {});
    }
    // Keeps the speed with the gas key (held below, let go above), as a player does.
    void cruise(float kmh) { hold(hr::PlayerKey::Up, controller().speed() < kmh / 3.6f); }
};

// The straightest stretch of a level's road of this length, by where it starts.
float straightest(const roads::Route& r, float length) {
    float best = 40, bend = 1e9f;
    for (float d = 40; d < r.length() - length - 60; d += 10) {
        float k = 0;
        for (float e = d; e < d + length; e += 4) k = std::max(k, std::fabs(r.curvature(e)));
        if (k < bend) bend = k, best = d;
    }
    return best;
}

}  // namespace

// A held arrow key and a short tap, on a straight: how far they turn the truck against the road, how
// much more it turns once the key is let go, and how long a tap takes to move the truck sideways.
TEST(SteeringFeel, HeldKeysAndTapsTurnTheTruckByWhatAPersonCanCorrect) {
    for (float kmh : {15.0f, 30.0f, 45.0f, 60.0f}) {
        SCOPED_TRACE(kmh);
        // Held for half a second and for a whole one: the turn while held, and on after it is let go.
        float turned[2] = {}, after[2] = {};
        for (int h = 0; h < 2; ++h) {
            Drive d(1);
            d.upTo(straightest(d.route(), 200), kmh);
            ASSERT_TRUE(d.running());
            const float start = d.yaw();
            const int held = h == 0 ? 30 : 60;
            for (int i = 0; i < held; ++i) {
                d.cruise(kmh);
                d.hold(hr::PlayerKey::Right, true);
                d.frame();
            }
            d.hold(hr::PlayerKey::Right, false);
            turned[h] = std::fabs(wrapPi(d.yaw() - start));
            for (int i = 0; i < 60 && d.running(); ++i) {
                d.cruise(kmh);
                d.frame();
            }
            after[h] = std::fabs(wrapPi(d.yaw() - start)) - turned[h];
        }
        // One tap of 0.1 s: the heading it gives, and when the truck has moved 5 cm off the line it held.
        Drive d(1);
        d.upTo(straightest(d.route(), 200), kmh);
        const float yaw0 = d.yaw();
        const Vec3 at0 = d.at(), left0{std::cos(yaw0), 0, -std::sin(yaw0)};
        double shows = -1;
        for (int i = 0; i < 90 && d.running(); ++i) {
            d.cruise(kmh);
            d.hold(hr::PlayerKey::Right, i < 6);
            d.frame();
            if (shows < 0 && std::fabs((d.at() - at0).dot(left0)) > 0.05f) shows = (i + 1) * kFrame;
        }
        const float tap = std::fabs(wrapPi(d.yaw() - yaw0));
        std::printf("[ figures ] %2.0f km/h: held 0.5 s turns %.1f deg (+%.1f after), held 1 s %.1f deg (+%.1f after); "
                    "a 0.1 s tap %.2f deg, 5 cm aside after %.2f s\n",
                    kmh, turned[0] * kRadToDeg, after[0] * kRadToDeg, turned[1] * kRadToDeg, after[1] * kRadToDeg,
                    tap * kRadToDeg, shows);
        // A tap is a correction that shows soon; at speed a held key builds into a turn a person can
        // stop, and the turn stops with the key rather than running on.
        if (kmh <= 45) {
            EXPECT_GE(tap * kRadToDeg, 0.3f);
            EXPECT_GT(shows, 0);
            EXPECT_LE(shows, 0.7);
        }
        if (kmh >= 30) {
            EXPECT_LE(turned[1] * kRadToDeg, 15.0f);
            EXPECT_LE(after[1] * kRadToDeg, 2.5f);
        }
    }
}

namespace {

// A careful player who sees only the road: ten looks a second, each acted on 0.25 s later, a 0.1 s tap
// of the arrow keys at most per look towards the middle of the road, 30 km/h on straights and 18 in bends.
struct Careful {
    struct Seen {
        float offset, against;
    };
    std::deque<Seen> seen;
    int frames = 0;
    int tapLeft = 0, tapDir = 0;
    // Returns -1 (left), +1 (right) or 0 for the key to hold this frame.
    int steer(const Drive::Pose& p) {
        seen.push_back({p.offset, p.against});
        if (seen.size() > 15) seen.pop_front();  // 0.25 s of frames
        ++frames;
        if (tapLeft > 0) {
            --tapLeft;
            return tapDir;
        }
        if (frames % 6 != 0 || seen.size() < 15) return 0;
        const Seen& s = seen.front();
        // Where the truck heads in a second at this angle, against a dead band a person would keep.
        const float aim = s.offset + std::sin(s.against) * 8.0f;
        if (std::fabs(aim) < 0.4f) return 0;
        tapDir = aim > 0 ? 1 : -1;  // left of the middle: tap right
        tapLeft = 5;
        return tapDir;
    }
};

}  // namespace

// The levels without stones or mines in the way (1, 2, 3, 4, 7, 9), driven from start to finish by the
// careful tapper: how far its corrections swing the truck about the middle, how often it crosses from
// one side to the other, how far the load slides, and whether it finishes inside the level's limit.
TEST(SteeringFeel, ACarefulTapperSettlesInTheBendsKeepsTheLoadAndFinishesInTime) {
    constexpr int kLimits[10] = {140, 174, 153, 230, 152, 110, 156, 230, 152, 110};
    for (int level : {1, 2, 3, 4, 7, 9}) {
        SCOPED_TRACE(level);
        Drive d(level);
        const content::LevelFile& lf = content::level(level);
        for (int i = 0; i < 90; ++i) d.frame();  // the cargo is shown after a second
        Careful c;
        std::vector<Vec3> rest;
        float worstOffset = 0, sumSq = 0, slide = 0;
        int n = 0, crossings = 0, lastSide = 0;
        const float zone = lf.finish;
        while (d.running() && n < 60 * (kLimits[level - 1] + 20)) {
            const Drive::Pose p = d.pose();
            // Slower where the road bends within the next 40 m; stopping in the finish zone.
            float k = 0;
            for (float e = p.along; e < p.along + 40; e += 4) k = std::max(k, std::fabs(d.route().curvature(e)));
            const bool stop = p.along > zone - 12;
            d.cruise(stop ? 0 : (k > 0.01f ? 18 : 30));
            d.hold(hr::PlayerKey::Down, stop && p.speed > 0.4f);
            const int key = c.steer(p);
            d.hold(hr::PlayerKey::Left, key < 0);
            d.hold(hr::PlayerKey::Right, key > 0);
            d.frame();
            worstOffset = std::max(worstOffset, std::fabs(p.offset));
            sumSq += p.offset * p.offset;
            const int side = p.offset > 0.3f ? 1 : (p.offset < -0.3f ? -1 : lastSide);
            if (side != lastSide && lastSide != 0) ++crossings;
            lastSide = side;
            slide = std::max(slide, d.cargoSlide(rest));
            ++n;
        }
        Scene& s = d.app.activeScene();
        const bool done = s.find("Canvas/LevelCompletePanel")->activeSelf();
        const std::string reason = s.find("Canvas/LevelFailPanel")->activeSelf()
                                       ? s.find("Canvas/LevelFailPanel/Reason")->getComponent<Text>()->text
                                       : "";
        const double t = d.app.time().time;
        const std::string left = s.find("Canvas/Time")->getComponent<Text>()->text;
        std::printf("[ figures ] level %d: %s in %.1f s of %d (countdown at %s), offset rms %.2f m, worst %.2f m, %.1f crossings of the "
                    "middle a minute, cargo slid %.2f m%s%s\n",
                    level, done ? "complete" : "NOT complete", t, kLimits[level - 1], left.c_str(), std::sqrt(sumSq / std::max(n, 1)),
                    worstOffset, crossings * 3600.0 / std::max(n, 1), slide, reason.empty() ? "" : ", failed: ",
                    reason.c_str());
        EXPECT_TRUE(done) << reason;
        EXPECT_LE(std::sqrt(sumSq / std::max(n, 1)), 0.5f) << "the corrections settle about the middle";
        EXPECT_LE(worstOffset, 1.5f);
        EXPECT_LE(slide, 0.6f) << "the load stays where it was put";
    }
}
