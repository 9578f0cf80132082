// The splash scene as the game starts it: the title, the loading bar filling frame by frame with its
// spinner and percentage, and the menu after 7 seconds of game time.
#include <gtest/gtest.h>

#include "content/ui/scene_rig.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/ads/ads_vista.hpp"
#include "game/frontend/ads_script.hpp"
#include "game/frontend/loading1.hpp"
#include "game/state/cross_scene.hpp"

namespace {

// Each test gets a fresh Game already started on the splash, with no frame run yet. The helpers
// look their object up in the active scene on every call, so they are for use while the splash is
// up.
struct SplashScene : ::testing::Test {
    uitest::Game game;
    void SetUp() override { game.app.start(scenes::SplashScene); }

    eng::Image& bar() { return *game.at("Canvas/Loading/Bar/Fill").getComponent<eng::Image>(); }
    eng::Text& percent() { return *game.at("Canvas/Loading/Percent").getComponent<eng::Text>(); }
    float spin() { return game.at("Canvas/Loading/Spinner").transform().localRotation().eulerAngles().z; }
};

TEST_F(SplashScene, ShowsTheTitleOverItsLoadingScreen) {
    EXPECT_EQ(game.at("Canvas/Title").getComponent<eng::Text>()->text, "Haulroad");
    auto* loading = game.at("Canvas/Loading").getComponent<Loading1>();
    ASSERT_NE(loading, nullptr);
    // Compares addresses: the script must drive the very objects that are on screen, not merely
    // ones of the same kind.
    EXPECT_EQ(loading->loadImg.get(), &bar());
    EXPECT_EQ(loading->myText.get(), &percent());
    EXPECT_EQ(loading->img.get(), game.at("Canvas/Loading/Spinner").getComponent<eng::Image>());
    EXPECT_EQ(bar().fillMethod, eng::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 0.0f) << "the bar is drawn empty before its first frame";
    EXPECT_NE(game.app.activeScene().find("SplashTimer")->getComponent<AdsScript>(), nullptr);
}

TEST_F(SplashScene, TheBarFillsFrameByFrameWhileTheSpinnerTurns) {
    struct Step {
        int frames;
        float fill;
        const char* text;
    };
    // Frames run so far, the fill they give, the text it reads as.
    const Step steps[] = {{1, 0.0062f, "01%"}, {10, 0.062f, "06%"}, {81, 0.5022f, "50%"}, {162, 1.0f, "100%"},
                          {300, 1.0f, "100%"}};
    // The table's frame counts are running totals, so only the difference is run for each row. The
    // fill grows by 0.0062 a frame: 81 frames give 0.5022, and 162 would give 1.0044, which is
    // capped at 1. The text rounds and pads to two digits, so 0.62 percent reads 01%.
    int done = 0;
    for (const Step& s : steps) {
        game.frames(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(bar().fillAmount(), s.fill, 1e-4) << "after " << s.frames << " frames";
        EXPECT_EQ(percent().text, s.text) << "after " << s.frames << " frames";
    }
    // 2 degrees a frame about z.
    game.frames(1);
    const float before = spin();
    game.frames(5);
    EXPECT_NEAR(spin() - before, 10.0f, 1e-3);
}

TEST_F(SplashScene, TheMenuFollowsAfterSevenSecondsOfGameTime) {
    // 447 frames are 6.984 s, one frame short of the change; the next one makes exactly 7 s.
    game.frames(7 * uitest::kFramesPerSecond - 1);
    EXPECT_EQ(game.app.activeSceneIndex(), scenes::SplashScene);
    game.frames(1);
    EXPECT_EQ(game.app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_NE(game.app.activeScene().find("Menu"), nullptr);
}

TEST_F(SplashScene, ItsAdManagerOutlivesItAndPutsTheBannerAtTheBottom) {
    game.frames(1);
    AdManager1* manager = AdManager1::instance.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->isDebug);
    EXPECT_NE(manager->gameObject().getComponent<ads_vista>(), nullptr);
    EXPECT_EQ(uitest::banners(), std::vector<eng::Rect>{uitest::kBanner});
    // Comes to 454 frames, past the 448 at which the menu loads.
    game.seconds(7.1);
    ASSERT_EQ(game.app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_EQ(AdManager1::instance.get(), manager);
    // Back through the splash, as a level's menu command goes: still the one manager and one banner.
    game.app.loadScene(scenes::SplashScene);
    game.frames(2);
    ASSERT_EQ(game.app.activeSceneIndex(), scenes::SplashScene);
    // The same address after a second visit to the splash shows that the first manager was kept.
    // The checks below make sure that no second one stays in the scene or among the persistent
    // roots.
    EXPECT_EQ(AdManager1::instance.get(), manager);
    EXPECT_EQ(game.app.activeScene().find("AdManager1"), nullptr);
    EXPECT_EQ(game.app.persistentScene().roots().size(), 1u);
    EXPECT_EQ(uitest::banners().size(), 1u);
    int bannerViews = 0, videoInits = 0;
    for (const ads::AdCall& c : ads::adsSystem().takeCalls()) {
        // Each comparison adds 1 when true. The totals span both visits to the splash, so a
        // repeated set-up would give 2.
        bannerViews += c.operation == "createBannerView";
        videoInits += c.object == "video" && c.operation == "initialize";
    }
    EXPECT_EQ(bannerViews, 1);
    EXPECT_EQ(videoInits, 1) << "the second network starts once a run";
}

}  // namespace
