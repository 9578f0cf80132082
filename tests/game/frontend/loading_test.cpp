// The two loading screens and the splash timer: the bar grows by a fixed step per frame, the spinner
// turns by a fixed angle, the text shows the fill as "00%"; the splash shows for 7 seconds of game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/frontend/format00.hpp"
#include "game/frontend/frontend_rig.hpp"

using rig::kFrame;

TEST(Format00, RoundsHalvesAwayFromZeroAndPrintsAtLeastTwoDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "00"},      {0.4, "00"},        {-0.4, "00"},
        {-0.0, "00"},   {0.5, "01"},        {0.62, "01"},
        {-0.5, "-01"},  {1.5, "02"},        {2.5, "03"},
        {-2.5, "-03"},  {5, "05"},          {9.49, "09"},
        {9.5, "10"},    {99.5, "100"},      {100, "100"},
        {-12.4, "-12"}, {123456, "123456"}, {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::format00(c.value), c.text) << c.value;
}

namespace {

// One loading component on a bare scene, started by the first frame.
template <class L>
struct LoadingRig {
    eng::Application app;
    L* loading = nullptr;
    rig::LoadingScreen screen;

    LoadingRig() {
        eng::installEngineSystems(app);
        app.registerScene(0, "Loading", [this](eng::Scene& s) {
            auto& o = s.create("Loading");
            loading = &o.addComponent<L>();
            screen = rig::wireLoading(s, o, *loading);
        });
        app.start(0);
    }
};

struct TextCase {
    const char* what;
    bool menuVariant;  // Loading2 rather than Loading1
    float fillBefore;  // set on the bar after the start-up, before the frame measured (-1: leave)
    float timeScale;   // set after the start-up
    int frames;        // frames after the start-up frame
    const char* text;
};

template <class L>
std::string textAfter(const TextCase& c, float* fill) {
    LoadingRig<L> r;
    r.app.frame(kFrame);  // start-up, then the first step
    r.app.setTimeScale(c.timeScale);
    if (c.fillBefore >= 0) r.screen.bar->setFillAmount(c.fillBefore);
    rig::frames(r.app, c.frames);
    *fill = r.screen.bar->fillAmount();
    return r.screen.text->text;
}

}  // namespace

TEST(LoadingScreens, TheTextShowsTheFillReadBackWithTwoDigitsAndNeverPassesFull) {
    const TextCase cases[] = {
        {"splash, first frame: 0.62 rounds to 1", false, -1, 1, 0, "01%"},
        {"menu, first frame: 0.77 rounds to 1", true, -1, 1, 0, "01%"},
        {"splash, a fill of 0.05", false, 0.05f - Loading1::kFillStep, 1, 1, "05%"},
        {"menu, a fill of 0.05", true, 0.05f - Loading2::kFillStep, 1, 1, "05%"},
        {"splash, one step from full", false, 0.999f, 1, 1, "100%"},
        {"menu, long after full", true, -1, 1, 400, "100%"},
        {"splash, half the time scale halves the step", false, 0.5f, 0.5f, 1, "50%"},
        {"menu, time stopped: the bar stands", true, 0.3f, 0, 5, "30%"},
    };
    for (const auto& c : cases) {
        float fill = 0;
        const std::string text =
            c.menuVariant ? textAfter<Loading2>(c, &fill) : textAfter<Loading1>(c, &fill);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(fill, 1.0f) << c.what;
    }
}

namespace {

template <class L>
int framesUntilFull(double dt) {
    LoadingRig<L> r;
    int n = 0;
    do {
        r.app.frame(dt);
        ++n;
    } while (r.screen.bar->fillAmount() < 1.0f && n < 1000);
    return n;
}

template <class L>
float fillAfterTenFrames(double dt) {
    LoadingRig<L> r;
    rig::frames(r.app, 10, dt);
    return r.screen.bar->fillAmount();
}

}  // namespace

TEST(LoadingScreens, EachVariantIsFullAfterItsNumberOfFramesAndNotBefore) {
    EXPECT_EQ(framesUntilFull<Loading1>(kFrame), 162);
    EXPECT_EQ(framesUntilFull<Loading2>(kFrame), 130);
    // The step is per frame: frame time does not change it.
    EXPECT_EQ(framesUntilFull<Loading2>(1.0 / 120), 130);
    EXPECT_FLOAT_EQ(fillAfterTenFrames<Loading1>(1.0 / 3), fillAfterTenFrames<Loading1>(1.0 / 120));
}

TEST(LoadingScreens, TheStartUpRestartsTimeAndEmptiesTheBar) {
    LoadingRig<Loading2> r;
    r.screen.bar->setFillAmount(0.8f);
    r.app.setTimeScale(0);
    r.app.frame(kFrame);
    EXPECT_EQ(r.app.timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(r.screen.bar->fillAmount(), Loading2::kFillStep);  // emptied, then one step
}

TEST(LoadingScreens, TheSpinnerTurnsAboutItsOwnZWhateverTheTimeScale) {
    LoadingRig<Loading2> r;
    eng::Transform& spin = r.screen.spinner->transform();
    spin.setRotation(eng::Quat::euler(30, 10, 0));  // tilted: its own z is not the world's
    const eng::Vec3 axis = spin.forward();
    const eng::Vec3 up = spin.up();
    r.app.frame(kFrame);
    r.app.setTimeScale(0);
    rig::frames(r.app, 2);
    // Three turns of 35 degrees about its own z: that axis stays, the others turn by 105 degrees.
    const eng::Vec3 axisNow = spin.forward();
    EXPECT_NEAR(axisNow.dot(axis), 1.0f, 1e-5f);
    EXPECT_NEAR(std::acos(std::clamp(spin.up().dot(up), -1.0f, 1.0f)) * 180.0f / 3.14159265f, 105.0f, 1e-2f);

    LoadingRig<Loading1> splash;
    rig::frames(splash.app, 4);
    EXPECT_NEAR(splash.screen.spinner->transform().rotation().eulerAngles().z, 8.0f, 1e-3f);
}

TEST(LoadingScreens, AMissingTextIsASceneFaultAndTheBarStillFills) {
    LoadingRig<Loading1> r;
    r.loading->myText = static_cast<eng::Text*>(nullptr);
    const auto seq = r.app.log().nextSeq();
    rig::frames(r.app, 3);
    EXPECT_FLOAT_EQ(r.screen.bar->fillAmount(), 3 * Loading1::kFillStep);
    EXPECT_TRUE(
        rig::logHas(r.app, seq, "error: scene fault in Loading1 on 'Loading' (update): field 'myText'"));
    EXPECT_EQ(r.app.faultCount(), 3u);
}

namespace {

struct SplashFixture : ::testing::Test {
    eng::Application app;
    rig::Game game;
    void SetUp() override {
        eng::installEngineSystems(app);
        game.registerScenes(app);
        app.start(scenes::SplashScene);
    }
};

}  // namespace

TEST_F(SplashFixture, TheMenuFollowsAfterSevenSecondsOfGameTimeAndNotBefore) {
    rig::frames(app, 27);  // 6.75 s
    EXPECT_EQ(app.activeSceneIndex(), scenes::SplashScene);
    app.frame(kFrame);  // 7 s
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    EXPECT_EQ(app.sceneLoads(), 2u);
}

TEST_F(SplashFixture, APauseStretchesTheSplash) {
    rig::frames(app, 4);
    app.setTimeScale(0);
    rig::frames(app, 20);  // five real seconds in which no game time passes
    app.setTimeScale(1);
    rig::frames(app, 23);  // 6.75 s of game time in all
    EXPECT_EQ(app.activeSceneIndex(), scenes::SplashScene);
    app.frame(kFrame);
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
}

TEST_F(SplashFixture, ReturningFromALevelShowsTheFullSplashAgainFromAnEmptyBar) {
    rig::frames(app, 28);
    ASSERT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    rig::frames(app, 5);
    app.loadScene(scenes::SplashScene);  // what the level's menu command does
    app.frame(kFrame);
    ASSERT_EQ(app.activeSceneIndex(), scenes::SplashScene);
    app.frame(kFrame);
    EXPECT_EQ(game.splash.screen.text->text, "01%");
    rig::frames(app, 26);  // 6.75 s since the splash came back
    EXPECT_EQ(app.activeSceneIndex(), scenes::SplashScene);
    app.frame(kFrame);
    EXPECT_EQ(app.activeSceneIndex(), scenes::MenuScene);
}
