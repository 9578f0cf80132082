// What the windowed run adds to the game without a window of its own: the pause on losing the focus
// (the pause button's effects, without its interstitial), what the ads put on screen, and when the arrow
// keys drive; the windowed run's clocks over a restart; and how low the scene's resolution may go on a
// high-density screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/window_look.hpp"
#include "app/window_run.hpp"
#include "content/levels.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/level/timer_test.hpp"
#include "packages/ads/ads_system.hpp"

namespace {

bool mentionsInterstitial(const std::vector<ads::AdCall>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [](const ads::AdCall& c) { return c.object.find("interstitial") != std::string::npos; });
}

class InALevel : public ::testing::Test {
protected:
    void SetUp() override {
        content::loadLevels();
        hr::GameSetup g;
        g.headless = true;
        hr::setupGame(app, g);
        hr::makeAdManager(app);
        hr::chooseLevel(app, 1, 1);
        app.start(2);
        run(120);
        ads().takeCalls();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app.frame(1.0 / 60);
    }
    ads::AdsSystem& ads() { return *app.system<ads::AdsSystem>(); }
    eng::GameObject& pausePanel() { return *app.activeScene().find("Canvas/PausePanel"); }
    void press(const char* path) {
        const auto* r = app.activeScene().find(path)->getComponent<eng::UiRect>();
        eng::ui().click(r->screenRect().center());
        app.frame(1.0 / 60);
    }
    eng::Application app;
};

TEST_F(InALevel, LosingTheFocusPausesAsThePauseButtonDoesButAsksForNoAd) {
    ASSERT_GT(app.timeScale(), 0);
    ASSERT_FALSE(pausePanel().activeSelf());
    const auto* click = app.activeScene().find("GamePlay")->getComponent<eng::AudioSource>();
    const auto clicks = click->playCount();
    EXPECT_TRUE(hr::pauseForFocusLoss(app));
    EXPECT_EQ(click->playCount(), clicks + 1) << "the button's click, as a press would make it";
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_TRUE(pausePanel().activeSelf());
    run(5);
    EXPECT_FALSE(mentionsInterstitial(ads().takeCalls()));
    EXPECT_EQ(app.log().errorCount(), 0u) << "no fault from the pause's ad step";
    // Paused already: a second focus loss does nothing.
    EXPECT_FALSE(hr::pauseForFocusLoss(app));
    // The pause button itself still asks for its ad: the game's wiring is as it was.
    press("Canvas/PausePanel/Resume");
    ASSERT_GT(app.timeScale(), 0);
    ads().takeCalls();
    press("Canvas/Hud/Pause");
    EXPECT_EQ(app.timeScale(), 0);
    EXPECT_TRUE(mentionsInterstitial(ads().takeCalls()));
}

TEST_F(InALevel, NoPauseWhenTheLevelHasEndedOrAPanelCoversThePauseButton) {
    // A result panel stops time; the focus loss must not restart or re-pause anything.
    app.setTimeScale(0);
    EXPECT_FALSE(hr::pauseForFocusLoss(app));
    EXPECT_FALSE(pausePanel().activeSelf());
    app.setTimeScale(1);
    // Something over the whole screen (here the fail panel, shown by hand) covers the button.
    app.activeScene().find("Canvas/LevelFailPanel")->setActive(true);
    EXPECT_FALSE(hr::pauseForFocusLoss(app));
    EXPECT_EQ(app.timeScale(), 1);
}

TEST_F(InALevel, TheArrowKeysDriveOnlyWhileTheLevelsTimeRuns) {
    EXPECT_TRUE(hr::arrowsDrive(app));
    hr::pauseForFocusLoss(app);
    EXPECT_FALSE(hr::arrowsDrive(app)) << "in the pause panel they move the focus";
}

// A restart on a machine that stalls: the frame of the press, the load and the first drawing of the level
// each take a second of real time, and play goes on at two frames a second. The countdown shows the
// level's full limit on the restarted level's first frames, and a slow frame costs it a tenth of a second.
TEST(WindowedClock, ARestartedLevelStartsAtItsFullLimitHoweverSlowItsFirstFramesAre) {
    content::loadLevels();
    eng::Application app(hr::windowedConfig());
    hr::GameSetup g;
    g.headless = true;
    hr::setupGame(app, g);
    hr::makeAdManager(app);
    hr::chooseLevel(app, 1, 1);
    app.start(2);
    for (int i = 0; i < 300; ++i) app.frame(1.0 / 60);
    auto press = [&app](const char* path, double seconds) {
        const auto* r = app.activeScene().find(path)->getComponent<eng::UiRect>();
        eng::ui().click(r->screenRect().center());
        app.frame(seconds);
    };
    auto shown = [&app] { return app.activeScene().find("Canvas/Hud/Countdown/LevelTime")->getComponent<eng::Text>()->text; };
    ASSERT_EQ(shown(), "135");
    press("Canvas/Hud/Pause", 1.0 / 60);
    ASSERT_EQ(app.timeScale(), 0);
    // The pause's interstitial takes every press until it closes.
    for (int i = 0; i < 600 && hr::adOverlayOf(app).fullScreen.has_value(); ++i) app.frame(1.0 / 60);
    const std::size_t loads = app.sceneLoads();
    press("Canvas/PausePanel/Restart", 1.0);
    ASSERT_EQ(app.sceneLoads(), loads + 1);
    app.frame(1.0);
    EXPECT_EQ(shown(), "140") << "the first frame of the restarted level";
    app.frame(1.0);
    EXPECT_EQ(shown(), "140") << "the frame after the first drawing";
    ASSERT_TRUE(TimerTest::Instance);
    EXPECT_NEAR(TimerTest::Instance->timer, 140 - 2.0 / 60, 1e-4);
    for (int i = 0; i < 10; ++i) app.frame(0.5);
    EXPECT_NEAR(TimerTest::Instance->timer, 140 - 2.0 / 60 - 1.0, 1e-4) << "ten slow frames, a tenth each";
    EXPECT_EQ(shown(), "139");
}

TEST(WindowAds, TheBannerShowsOnceLoadedAndAFullScreenAdHasItsCloseButton) {
    content::loadLevels();
    eng::Application app;
    hr::GameSetup g;
    g.headless = true;
    hr::setupGame(app, g);
    hr::makeAdManager(app);
    hr::chooseLevel(app, 1, 1);
    app.start(2);
    app.frame(1.0 / 60);
    // The banner view is up from its creation, empty until its load is answered (a second, real time).
    ads::AdsSystem& ads = *app.system<ads::AdsSystem>();
    ASSERT_FALSE(ads.networks().mobile().banners().empty());
    EXPECT_FALSE(hr::adOverlayOf(app).banners.at(0).loaded);
    for (int i = 0; i < 90; ++i) app.frame(1.0 / 60);
    const sdlgl::AdOverlay shown = hr::adOverlayOf(app);
    ASSERT_EQ(shown.banners.size(), 1u);
    EXPECT_TRUE(shown.banners[0].loaded);
    EXPECT_FLOAT_EQ(shown.banners[0].rect.w, 320);
    EXPECT_FALSE(shown.fullScreen.has_value());
    EXPECT_FALSE(hr::adCloseButtonOf(app).has_value());
    // An interstitial: loaded by a first request, shown by the second.
    AdManager1::instance->showInterstitial();
    for (int i = 0; i < 90; ++i) app.frame(1.0 / 60);
    AdManager1::instance->showInterstitial();
    app.frame(1.0 / 60);
    const sdlgl::AdOverlay full = hr::adOverlayOf(app);
    ASSERT_TRUE(full.fullScreen.has_value());
    EXPECT_EQ(full.fullScreen->title, "Test interstitial");
    const auto close = hr::adCloseButtonOf(app);
    ASSERT_TRUE(close.has_value());
    // A press on the close button closes it, as the player's would.
    ads.networks().setCloseAfterFrames(0);
    eng::ui().click(*close);
    app.frame(1.0 / 60);
    app.frame(1.0 / 60);
    EXPECT_FALSE(hr::adOverlayOf(app).fullScreen.has_value());
}

// On a window wider than 16:9 the screen reaches past the reference layout on both sides: the full-screen
// ad's close button is drawn, and takes the press, in the window's own top-right corner, at 21:9 as at 16:9.
TEST(WindowAds, TheCloseButtonSitsInTheWindowsOwnCornerOnAWideWindow) {
    content::loadLevels();
    eng::Application app;
    hr::GameSetup g;
    g.headless = true;
    hr::setupGame(app, g);
    hr::makeAdManager(app);
    hr::chooseLevel(app, 1, 1);
    app.start(2);
    for (const auto& [w, h] : {std::pair{2560, 1080}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        eng::ui().setScreen(eng::UiSystem::screenOfWindow(w, h));
        const eng::Rect screen = eng::ui().screen();
        AdManager1::instance->showInterstitial();
        for (int i = 0; i < 90; ++i) app.frame(1.0 / 60);
        AdManager1::instance->showInterstitial();
        app.frame(1.0 / 60);
        const sdlgl::AdOverlay full = hr::adOverlayOf(app);
        ASSERT_TRUE(full.fullScreen.has_value());
        const sdlgl::UiRect c = full.fullScreen->close;
        // 16 px in from the window's right and top edges, wherever those are in the reference layout.
        EXPECT_FLOAT_EQ(c.x + c.w, screen.x + screen.w - 16);
        EXPECT_FLOAT_EQ(c.y, screen.y + 16);
        const auto centre = hr::adCloseButtonOf(app);
        ASSERT_TRUE(centre.has_value());
        EXPECT_FLOAT_EQ(centre->x, c.x + c.w / 2);
        app.system<ads::AdsSystem>()->networks().setCloseAfterFrames(0);
        eng::ui().click(*centre);
        app.frame(1.0 / 60);
        app.frame(1.0 / 60);
        EXPECT_FALSE(hr::adOverlayOf(app).fullScreen.has_value()) << "the press on it closed it";
    }
}

TEST(SceneScale, GoesAsLowOnAHighDensityScreenAsOnAnOrdinaryOneOfTheSameSizeInPoints) {
    struct Case {
        int window, drawable;
        float lowest;
    } cases[] = {
        {960, 960, 0.5f},    // an ordinary screen
        {1280, 1280, 0.5f},
        {960, 1920, 0.25f},  // a phone's page at pixel ratio 2: half the points, a quarter of the pixels
        {960, 1440, 1.0f / 3},
        {960, 2880, 0.25f},  // ratio 3: no lower than the renderer goes
        {960, 800, 0.5f},    // fewer pixels than points, or no size yet: as on an ordinary screen
        {0, 0, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(hr::lowestSceneScale(c.window, c.drawable), c.lowest) << c.window << " " << c.drawable;
}

}  // namespace
