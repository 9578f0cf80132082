// The level's two result panels in the game's own window: the finish reached as the countdown ends shows
// both, and the player sees the level-complete panel, which the printed result and the unlock agree with.
//
// Like the smoke runs it draws through SDL's offscreen driver, or on the X display with HR_SMOKE_DISPLAY=1
// (CI runs it so under Xvfb); where no window can be opened it skips.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/level_run.hpp"
#include "app/window_look.hpp"
#include "app/window_run.hpp"
#include "content/levels.hpp"
#include "game/level/player_script.hpp"
#include "game/level/timer_test.hpp"
#include "packages/ads/ads_system.hpp"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

Picture load(const std::string& path) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    if (data == nullptr) return {};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// The share of a rectangle's pixels (reference pixels: the picture is 1280 x 720) near a colour.
double shareNear(const Picture& p, int x0, int y0, int w, int h, unsigned rgb) {
    int n = 0, total = 0;
    for (int y = y0; y < y0 + h && y < p.h; ++y)
        for (int x = x0; x < x0 + w && x < p.w; ++x) {
            const unsigned char* c = &p.rgb[(static_cast<std::size_t>(y) * p.w + x) * 3];
            const int d = std::abs(c[0] - static_cast<int>(rgb >> 16 & 0xff)) +
                          std::abs(c[1] - static_cast<int>(rgb >> 8 & 0xff)) + std::abs(c[2] - static_cast<int>(rgb & 0xff));
            n += d < 90 ? 1 : 0;
            ++total;
        }
    return total > 0 ? static_cast<double>(n) / total : 0;
}

class WindowSmokeResults : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "haulroad_results_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const char* onDisplay = std::getenv("HR_SMOKE_DISPLAY");
        if (onDisplay == nullptr || std::string(onDisplay) != "1") setenv("SDL_VIDEODRIVER", "offscreen", 1);
        content::loadLevels();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(WindowSmokeResults, TheFinishReachedAsTheCountdownEndsShowsLevelCompleteOverLevelFailed) {
    const content::LevelFile& level = content::level(1);
    auto put = [&](eng::Application& app, float along) {
        eng::GameObject* truck = app.activeScene().find("Truck");
        const roads::Frame f = level.route.at(along);
        truck->transform().setPose(f.position + eng::Vec3{0, 0.05f, 0},
                                   eng::Quat::euler(0, std::atan2(f.tangent.x, f.tangent.z) * eng::kRadToDeg, 0));
    };
    bool armed = false, bothShown = false;
    hr::LevelResult result(1);
    std::string printed;
    hr::WindowRunOptions o;
    o.level = 1;
    o.frames = 330;
    o.fixedStep = true;
    o.width = 1280;
    o.height = 720;
    o.exactSize = true;
    o.vsync = false;
    o.stats = true;
    o.dataDir = dir_ + "/data";
    o.screenshot = dir_ + "/end.png";
    o.beforeFrame = [&](eng::Application& app, long frame) {
        if (!app.hasActiveScene() || app.activeScene().find("Truck") == nullptr) return;
        // Into the finish's first volume, then into the zone where it stops.
        if (frame == 60) put(app, level.finish - content::LevelFile::kFinishLead);
        if (frame == 70) put(app, level.finish);
        auto* player = app.activeScene().find("Truck")->getComponent<PlayerScript>();
        // The completion under way: the countdown ends a second later, its panel at once, while the
        // completion's own panel comes three seconds after the finish.
        if (!armed && player->completeImg->fillAmount() > 0 && TimerTest::Instance) {
            TimerTest::Instance->timer = 1.6f;
            armed = true;
        }
        bothShown = bothShown || (player->levelFailPanel->activeSelf() && player->levelCompletePanel->activeSelf());
        // What the run prints, from the same watcher.
        if (auto line = result.check(app)) printed = *line;
        // The interstitial both panels ask for, closed as the player would, to see the panel beneath.
        if (!printed.empty())
            if (const auto close = hr::adCloseButtonOf(app)) {
                app.system<ads::AdsSystem>()->networks().setCloseAfterFrames(0);
                eng::ui().click(*close);
            }
    };
    const int status = hr::runWindowed(o);
    const Picture end = load(dir_ + "/end.png");
    if (const char* keep = std::getenv("HR_SMOKE_SHOTS"); keep != nullptr && end.w > 0) {
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        fs::copy_file(dir_ + "/end.png", fs::path(keep) / "results-both.png", fs::copy_options::overwrite_existing, ignored);
    }
    if (end.w == 0) GTEST_SKIP() << "no window could be opened here";
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(armed);
    ASSERT_TRUE(bothShown);
    EXPECT_EQ(printed.rfind("level 1 complete in ", 0), 0u) << printed;
    ASSERT_EQ(end.w, 1280);
    // The heading the player reads: LEVEL COMPLETE in green, no LEVEL FAILED in red.
    EXPECT_GT(shareNear(end, 390, 140, 500, 50, 0x39c46a), 0.1) << "the green heading";
    EXPECT_LT(shareNear(end, 390, 140, 500, 50, 0xf0504a), 0.02) << "the red heading";
    // The unlock that goes with a completed level.
    std::ifstream in(o.dataDir + "/settings.json");
    const nlohmann::json store = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(store.value("levels", 0), 2) << store.dump();
}

}  // namespace
