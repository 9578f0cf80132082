// Watching the seconds before a failure again: the ring keeps what it should, and the playback shows the
// recorded frames from about three seconds before the cause, from its own camera, skips to the cause when
// asked (its button, the F key), then leaves the level exactly as it found it: the same objects shown, the
// same poses, time still stopped, no ad asked for, nothing stored.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/player_keys.hpp"
#include "content/failure_replay.hpp"
#include "content/levels.hpp"
#include "engine/platform/prefs.hpp"
#include "packages/ads/ads_system.hpp"

namespace {

using content::FailureReplay;
using content::ReplayRing;

TEST(ReplayRing, KeepsTheLastTenSecondsAndNeverMoreThanItsCapacity) {
    struct Case {
        const char* what;
        double fps, seconds;
        std::size_t capacity;
        std::size_t frames;  // kept at the end
        double span;         // game seconds from the oldest kept frame to the newest
    };
    const Case cases[] = {
        {"fewer seconds than it keeps", 60, 4, 1200, 241, 4.0},
        {"more seconds than it keeps", 60, 25, 1200, 601, 10.0},
        {"frames faster than it can keep ten seconds of", 240, 25, 1200, 1200, 1199.0 / 240},
        {"a capacity of one", 60, 3, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayRing ring(10, c.capacity);
        const long n = static_cast<long>(c.fps * c.seconds);
        for (long i = 0; i <= n; ++i) ring.push(static_cast<double>(i) / c.fps).speed = static_cast<float>(i);
        EXPECT_EQ(ring.size(), c.frames);
        EXPECT_NEAR(ring.span(), c.span, 1e-9);
        // Oldest first, the newest last, in the order they came.
        EXPECT_EQ(ring.back().speed, static_cast<float>(n));
        for (std::size_t i = 1; i < ring.size(); ++i) EXPECT_GT(ring[i].time, ring[i - 1].time);
    }
}

TEST(ReplayRing, ReusesItsSlotsOnceFull) {
    ReplayRing ring(10, 4);
    for (int i = 0; i < 4; ++i) ring.push(i).cargo.assign(6, {});
    const content::ReplayPose* before = ring[0].cargo.data();
    ring.push(4);
    // The oldest slot now holds the newest frame, its pieces' storage kept.
    EXPECT_EQ(ring.size(), 4u);
    EXPECT_TRUE(ring.back().cargo.empty());
    EXPECT_GE(ring.back().cargo.capacity(), 6u);
    EXPECT_EQ(ring.back().cargo.data(), before);
}

// Everything of the level a rule or a player could tell apart: which objects are shown, the poses of
// the truck and of every cargo piece, the texts, the clocks and the time scale.
struct LevelState {
    std::map<std::string, bool> shown;
    std::map<std::string, std::string> texts;
    std::vector<float> poses, rects, colours, drawn;  // UI places and colours, what the world draws
    double time = 0;
    float timeScale = 0;
    bool operator==(const LevelState&) const = default;
};

class FailedLevel : public ::testing::Test {
protected:
    void SetUp() override {
        content::loadLevels();
        hr::GameSetup g;
        g.headless = true;
        g.store = &store;
        hr::setupGame(app, g);
        hr::makeAdManager(app);
        hr::chooseLevel(app, 1, 1);
        app.start(2);
        run(90);
        // Up to speed along the road, then off it to the left, into the ground volume beside it.
        eng::input().setDrive(eng::DriveSeat::Script, {.throttle = 1});
        run(240);
        eng::input().setDrive(eng::DriveSeat::Script, {.throttle = 1, .steer = -0.5f});
        for (int i = 0; i < 900 && !failPanel().activeInHierarchy(); ++i) run(1);
        eng::input().setDrive(eng::DriveSeat::Script, {});
        ASSERT_TRUE(failPanel().activeInHierarchy());
        ASSERT_EQ(app.timeScale(), 0);
        run(400);  // the interstitial the panel asked for closes by itself here
        replay = findReplay();
        ASSERT_NE(replay, nullptr);
        ads().takeCalls();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app.frame(1.0 / 60);
    }
    FailureReplay* findReplay() {
        FailureReplay* found = nullptr;
        app.activeScene().forEachObject([&](eng::GameObject& o) {
            if (auto* r = o.getComponent<FailureReplay>()) found = r;
        });
        return found;
    }
    ads::AdsSystem& ads() { return *app.system<ads::AdsSystem>(); }
    eng::GameObject& failPanel() { return *app.activeScene().find("Canvas/LevelFailPanel"); }
    void press(const char* path) {
        eng::GameObject* o = app.activeScene().find(path);
        ASSERT_NE(o, nullptr) << path;
        eng::ui().click(o->getComponent<eng::UiRect>()->screenRect().center());
        run(1);
    }
    LevelState state() {
        LevelState s;
        app.activeScene().forEachObject([&](eng::GameObject& o) {
            if (o.name().empty()) return;  // the replay's stand-ins
            const std::string p = o.path();
            if (p.find("/Replay") != std::string::npos) return;  // its overlay
            s.shown[p] = o.activeInHierarchy();
            if (auto* t = o.getComponent<eng::Text>()) s.texts[p] = t->text;
            if (auto* r = o.getComponent<eng::UiRect>()) {
                const eng::Rect x = r->screenRect();
                s.rects.insert(s.rects.end(), {x.x, x.y, x.w, x.h});
            }
            if (auto* i = o.getComponent<eng::Image>()) s.colours.push_back(i->color.a);
            for (auto* m : o.getComponents<eng::MeshRenderer>()) s.drawn.push_back(m->enabled() ? 1.0f : 0.0f);
            if (o.name() == "Truck" || o.tag() == "Cargo") {
                const eng::Vec3 at = o.transform().position();
                const eng::Quat q = o.transform().rotation();
                s.poses.insert(s.poses.end(), {at.x, at.y, at.z, q.x, q.y, q.z, q.w});
            }
        });
        s.time = app.time().time;
        s.timeScale = app.timeScale();
        return s;
    }
    eng::Camera* drawingCamera() { return app.system<eng::RenderSystem>()->activeCamera(app); }

    eng::MemoryPrefs store;
    eng::Application app;
    FailureReplay* replay = nullptr;
};

TEST_F(FailedLevel, WatchAgainPlaysTheSecondsBeforeTheCauseAndReturnsToThePanelAsItWas) {
    const LevelState before = state();
    const bool stored = store.hasKey("levels");
    eng::Camera* levelCamera = drawingCamera();
    ASSERT_GT(replay->ring().span(), 5.0) << "the drive up to the failure is in the ring";

    press("Canvas/LevelFailPanel/WatchAgain");
    ASSERT_TRUE(replay->playing());
    EXPECT_EQ(replay->cause(), content::FailureCause::Ground);
    // From three seconds before the truck touched the ground volume (the first frame at or before that) to
    // the end of the ring, where the level failed in the same step.
    const std::vector<content::ReplayFrame>& played = replay->played();
    ASSERT_FALSE(played.empty());
    const double lead = replay->causeTime() - played.front().time;
    EXPECT_GE(lead, FailureReplay::kBeforeCause - 1e-9);
    EXPECT_LT(lead, FailureReplay::kBeforeCause + 1.5 / 60);
    EXPECT_EQ(played.back().time, replay->ring().back().time);
    EXPECT_NEAR(replay->causeTime(), played.back().time, 0.05);
    EXPECT_LT(played.front().time, replay->ring()[0].time + replay->ring().span() - 3) << "not the whole ring";
    EXPECT_TRUE(app.activeScene().find("Canvas/LevelFailPanel/Replay")->activeInHierarchy());
    EXPECT_FALSE(app.activeScene().find("Canvas/LevelFailPanel/Card")->activeInHierarchy());
    EXPECT_TRUE(failPanel().activeInHierarchy()) << "the panel itself stays: its ad hook must not fire again";
    EXPECT_EQ(drawingCamera(), &*replay->camera);
    EXPECT_TRUE(replay->highlight->gameObject().activeInHierarchy());

    // It moves through the recorded frames on the unscaled clock, slowly, while game time stands still.
    const eng::Vec3 first = replay->ghostTruck->transform().position();
    const eng::Vec3 real = app.activeScene().find("Truck")->transform().position();
    EXPECT_GT((real - first).length(), 3.0f) << "it begins seconds before the failure";
    const double half = (played.back().time - played.front().time) / 2;
    run(static_cast<int>(half / FailureReplay::kSpeed * 60));
    const eng::Vec3 later = replay->ghostTruck->transform().position();
    EXPECT_GT((later - first).length(), 1.0f) << "the stand-in truck drives";
    const double shown = replay->shownTime() - played.front().time;
    EXPECT_NEAR(shown, half, 0.05) << "slowly: " << half << " s of driving took " << half / FailureReplay::kSpeed;
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_EQ(app.time().time, before.time);

    // To the end and back: the panel, the level and its store as they were, and no ad asked for.
    const double rest = half / FailureReplay::kSpeed + FailureReplay::kHold;
    run(static_cast<int>(rest * 60) + 10);
    EXPECT_FALSE(replay->playing());
    EXPECT_TRUE(state() == before);
    EXPECT_EQ(drawingCamera(), levelCamera);
    EXPECT_EQ(store.hasKey("levels"), stored);
    EXPECT_TRUE(ads().takeCalls().empty());
    EXPECT_FALSE(app.activeScene().find("Canvas/LevelFailPanel/Replay")->activeInHierarchy());

    // Again, ended early with BACK; the panel's buttons then work as before.
    press("Canvas/LevelFailPanel/WatchAgain");
    ASSERT_TRUE(replay->playing());
    run(30);
    press("Canvas/LevelFailPanel/Replay/Back");
    EXPECT_FALSE(replay->playing());
    EXPECT_TRUE(state() == before);
    EXPECT_TRUE(ads().takeCalls().empty());
    press("Canvas/LevelFailPanel/Restart");
    run(1);
    EXPECT_EQ(app.timeScale(), 1);
    EXPECT_FALSE(app.activeScene().find("Canvas/LevelFailPanel")->activeSelf());
}

// SKIP, and the F key through the player's key path, jump to half a second before the cause; once there,
// neither does anything more. Off the replay F presses nothing, and P on the fail panel neither pauses nor
// resumes.
TEST_F(FailedLevel, SkipAndItsKeyJumpToJustBeforeTheCause) {
    hr::PlayerKeys keys;
    auto tap = [&](hr::PlayerKey k) {
        keys.down(k);
        const std::vector<std::string> notes = keys.beforeFrame(app, 1.0 / 60);
        run(1);
        keys.up(k);
        keys.beforeFrame(app, 1.0 / 60);
        return notes.empty() ? std::string() : notes.front();
    };
    EXPECT_EQ(tap(hr::PlayerKey::F), "key f presses nothing (no FailureReplay.Skip button is shown)");
    EXPECT_EQ(tap(hr::PlayerKey::P), "key p presses nothing (no GamePlay.Pause or GamePlay.Resume button is shown)");
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_FALSE(app.activeScene().find("Canvas/PausePanel")->activeSelf());

    eng::Button* skip = app.activeScene().find("Canvas/LevelFailPanel/Replay/Skip")->getComponent<eng::Button>();
    const double landing = FailureReplay::kBeforeCause - FailureReplay::kSkipLands;  // game seconds in
    for (const char* how : {"button", "key"}) {
        SCOPED_TRACE(how);
        press("Canvas/LevelFailPanel/WatchAgain");
        ASSERT_TRUE(replay->playing());
        const double start = replay->played().front().time;
        run(12);
        EXPECT_LT(replay->shownTime() - start, 0.2);
        EXPECT_TRUE(skip->interactable);
        if (std::string(how) == "button") {
            press("Canvas/LevelFailPanel/Replay/Skip");
        } else {
            EXPECT_EQ(tap(hr::PlayerKey::F), "key f presses Canvas/LevelFailPanel/Replay/Skip");
        }
        ASSERT_TRUE(replay->playing());
        const double lead = replay->causeTime() - start;
        EXPECT_NEAR(replay->shownTime() - start, lead - FailureReplay::kSkipLands, 1.5 / 60);
        EXPECT_NEAR(lead - FailureReplay::kSkipLands, landing, 1.5 / 60);
        EXPECT_FALSE(skip->interactable) << "there already";
        const double at = replay->shownTime();
        press("Canvas/LevelFailPanel/Replay/Skip");
        EXPECT_NEAR(replay->shownTime(), at, 1.5 / 60) << "a second press jumps nowhere";
        // It plays on to the end from there, then returns.
        run(static_cast<int>((FailureReplay::kSkipLands / FailureReplay::kSpeed + FailureReplay::kHold) * 60) + 10);
        EXPECT_FALSE(replay->playing());
    }
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_TRUE(ads().takeCalls().empty());
}

TEST_F(FailedLevel, WhileItPlaysNothingBeneathTakesAPress) {
    press("Canvas/LevelFailPanel/WatchAgain");
    ASSERT_TRUE(replay->playing());
    const LevelState during = state();
    // Where the panel's RESTART and the HUD's gas pedal are when it is not playing.
    for (eng::Vec2 p : {eng::Vec2{500, 455}, eng::Vec2{1192, 605}, eng::Vec2{640, 343}}) {
        eng::ui().click(p);
        run(1);
        EXPECT_TRUE(replay->playing()) << p.x << "," << p.y;
    }
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_EQ(state().shown, during.shown);
    EXPECT_TRUE(ads().takeCalls().empty());
}

}  // namespace
