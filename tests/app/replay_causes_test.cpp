// Every way a level fails, driven into and watched again: the replay names the cause the panel gives, plays
// from three seconds before the cause (the contact, or the countdown reaching zero) to the end, and near the
// end of its playback the cause is marked and in the picture (the red box on the volume, the
// stone or the piece of cargo within the replay camera's view; the countdown in red). Each case is then
// drawn once more by the executable as a screenshot (kept in HR_SMOKE_SHOTS when that names a
// directory); where no window can be opened, the pictures are skipped and the rest still holds.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/exe_fixture.hpp"
#include "app/game_setup.hpp"
#include "app/scenario/game_extensions.hpp"
#include "app/scenario/runner.hpp"
#include "content/failure_replay.hpp"
#include "content/levels.hpp"
#include "content/ui/style.hpp"
#include "engine/platform/prefs.hpp"

namespace {

namespace fs = std::filesystem;
using content::FailureCause;
using content::FailureReplay;

struct Case {
    const char* name;
    FailureCause cause;
    int level;
    const char* drive;  // from the level's start to its failure
};

// From the splash through the menu into level N, on a store where every level is open.
std::string intoLevel(int n) {
    return "wait 7\nframes 1\npress Play\npress next1\npress Level" + std::to_string(n) + "\nwait 3\nframes 1\n";
}

const Case kCases[] = {
    {"ground", FailureCause::Ground, 1, "press SteerBtn\npress tiltBtn\ndrive 1 0 0\nwait 3\ntilt 1\nwait 2\n"},
    {"water", FailureCause::Water, 4, "autopilot on\nwait 14.5\nautopilot off\ndrive 0.5 -0.6 0\nwait 5\n"},
    {"mine", FailureCause::Mine, 5, "press LaneLeft\ndrive 1 0 0\nwait 14.5\n"},
    {"stone", FailureCause::Stone, 6, "drive 1 0 0\nwait 10\n"},
    {"time", FailureCause::Time, 1, "drive 0 0 1\nwait 142\n"},
    {"cargo", FailureCause::Cargo, 1,
     "drive 1 0 0\nwait 4\ndrive 1 0.3 0\nwait 0.5\ndrive 1 0 0\nwait 0.5\ndrive 1 -1 0\nwait 0.7\ndrive 0 0 1\n"
     "wait 1\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The failure, the interstitial closed by its button, then WATCH AGAIN and `after` more.
std::string scenarioOf(const Case& c, const std::string& after) {
    return intoLevel(c.level) + c.drive + "drive 0 0 0\ntilt 0\nclick 1232 48\npress WatchAgain\n" + after + "dump\n";
}

// Whether a world point shows in a camera's picture (16:9, the camera's vertical field of view).
bool inView(const eng::Camera& cam, eng::Vec3 p) {
    const eng::Transform& t = cam.transform();
    const eng::Vec3 v = t.rotation().inverse() * (p - t.position());
    if (v.z <= cam.nearClip) return false;
    const float ty = std::tan(cam.fieldOfView * 0.5f * eng::kDegToRad), tx = ty * 16.0f / 9.0f;
    return std::fabs(v.x / v.z) < tx && std::fabs(v.y / v.z) < ty;
}

class ReplayCauses : public exe::Exe, public ::testing::WithParamInterface<Case> {
protected:
    // Plays the scenario in this process on a store with every level open; `inspect` sees how it ends.
    std::string play(const std::string& text, const std::function<void(eng::Application&)>& inspect) {
        content::loadLevels();
        eng::MemoryPrefs store;
        store.setInt("levels", 10);
        hr::scenario::RunSetup setup;
        setup.store = &store;
        setup.registerScenes = [](eng::Application& app) {
            hr::GameSetup g;
            g.headless = true;
            hr::setupGame(app, g);
        };
        setup.atEnd = inspect;
        std::ostringstream out, err;
        const int status = hr::scenario::runScenario(text, GetParam().name, std::move(setup),
                                                     hr::scenario::gameExtensions(), out, err);
        EXPECT_EQ(status, 0) << err.str();
        return out.str();
    }
    static FailureReplay* replayOf(eng::Application& app) {
        FailureReplay* found = nullptr;
        app.activeScene().forEachObject([&](eng::GameObject& o) {
            if (auto* r = o.getComponent<FailureReplay>()) found = r;
        });
        return found;
    }
};

TEST_P(ReplayCauses, TheReplayShowsTheCauseThePanelGives) {
    const Case& c = GetParam();
    // First to the start of the playback, to learn how long it is.
    double span = 0;
    const std::string first = play(scenarioOf(c, ""), [&](eng::Application& app) {
        FailureReplay* r = replayOf(app);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->playing()) << "WATCH AGAIN did not start it";
        ASSERT_FALSE(r->played().empty());
        span = r->played().back().time - r->played().front().time;
        // Three seconds before the cause, then what followed it: nothing for a contact that fails at once,
        // the fire's two seconds for a mine, the 2.1 s the countdown's panel stands before time stops.
        const double lead = r->causeTime() - r->played().front().time;
        EXPECT_GE(lead, FailureReplay::kBeforeCause - 1e-9);
        EXPECT_LT(lead, FailureReplay::kBeforeCause + 1.5 / 60);
        const double after = c.cause == FailureCause::Mine ? 2.0 : c.cause == FailureCause::Time ? 2.1 : 0.0;
        EXPECT_NEAR(span - lead, after, 0.1);
        EXPECT_EQ(r->played().back().time, r->ring().back().time) << "to the end";
        if (c.cause == FailureCause::Time) {
            // The last seconds of the countdown: three and a half left on the clock at the start (it fails the
            // level as it shows "00", with under half a second left).
            EXPECT_NEAR(r->played().front().countdown, 3.5, 0.05);
            EXPECT_LT(span / FailureReplay::kSpeed, 13.5) << "not the ring's ten seconds of a standing truck";
        }
    });
    EXPECT_NE(first.find(std::string("the cause: ") + content::causeName(c.cause)), std::string::npos) << first.substr(0, 2000);
    ASSERT_GT(span, 1.0);

    // Then to its end, where the failure happens: the last frame, held a moment before the panel returns.
    char wait[64];
    std::snprintf(wait, sizeof wait, "wait %.2f\n", span / FailureReplay::kSpeed + FailureReplay::kHold / 2);
    const std::string text = scenarioOf(c, wait);
    play(text, [&](eng::Application& app) {
        FailureReplay* r = replayOf(app);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->playing());
        EXPECT_EQ(r->cause(), c.cause);
        EXPECT_EQ(app.timeScale(), 0) << "the level stays stopped";
        eng::Camera* drawing = app.system<eng::RenderSystem>()->activeCamera(app);
        ASSERT_EQ(drawing, &*r->camera);
        EXPECT_TRUE(inView(*drawing, r->ghostTruck->transform().position())) << "the truck is in the picture";
        eng::MeshRenderer& mark = *r->highlight;
        if (c.cause == FailureCause::Time) {
            EXPECT_FALSE(mark.gameObject().activeInHierarchy());
            eng::Text* clock = app.activeScene().find("Canvas/LevelFailPanel/Replay/Band/Clock")->getComponent<eng::Text>();
            EXPECT_EQ(clock->color.r, content::ui::palette::bad.r);
            EXPECT_EQ(clock->text, "0.0") << "the countdown run out";
            return;
        }
        ASSERT_TRUE(mark.gameObject().activeInHierarchy());
        EXPECT_TRUE(inView(*drawing, mark.transform().position())) << "the marked cause is in the picture";
        EXPECT_GE(mark.drawMaterial()->color.a, 0.45f) << "bright: the moment of the contact has come";
        if (c.cause == FailureCause::Cargo) {
            // The piece that touched the ground, marked with the box and drawn red.
            bool red = false;
            for (long i = 0; i < r->ghostCargo.length(); ++i) {
                eng::GameObject* g = r->ghostCargo.get(i);
                if (g == nullptr || !g->activeInHierarchy()) continue;
                const auto* m = g->children().front()->getComponent<eng::MeshRenderer>();
                if (m->hasOwnMaterial() && m->drawMaterial()->shading == eng::Shading::Emissive) {
                    red = true;
                    EXPECT_LT((g->transform().position() - mark.transform().position()).length(), 0.01f);
                }
            }
            EXPECT_TRUE(red);
        }
    });

    // The picture, drawn by the executable.
    std::string shots = dir;
    if (const char* keep = std::getenv("HR_SMOKE_SHOTS"); keep != nullptr && *keep != '\0') shots = keep;
    fs::create_directories(shots);
    const std::string png = shots + "/replay_" + c.name + ".png";
    fs::create_directories(dir + "/store");
    std::ofstream(dir + "/store/settings.json") << "{\"levels\": 10}\n";
    const exe::Result shot = run({"--scenario", scenario(text), "--data-dir", dir + "/store", "--screenshot", png});
    std::error_code ignored;
    fs::remove_all(dir + "/store", ignored);
    if (shot.status != 0 && shot.err.find("cannot write the screenshot") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here: " << shot.err;
    ASSERT_EQ(shot.status, 0) << shot.err;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << png;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The replay's band across the top, dark, where the level's HUD would be.
    double band = 0;
    for (int x = 300; x < 1000; ++x) band += pixels[(100 * w + x) * 3 + 1];
    EXPECT_LT(band / 700, 90) << "the replay's band is drawn";
    stbi_image_free(pixels);
    if (shots == dir) fs::remove(png, ignored);
}

INSTANTIATE_TEST_SUITE_P(EachFailure, ReplayCauses, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
