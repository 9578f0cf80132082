// How the 3D scene's resolution follows the frame time: down when frames run over the budget, up when
// there is room, held in between, never outside its bounds, not moved by a single slow frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl_gl/scene_scale.hpp"

using sdlgl::SceneScaleGovernor;
using sdlgl::SceneScaleOptions;

namespace {

constexpr double kBudget = 1.0 / 60.0;

// Feeds `seconds` of frames each taking `frame` seconds; returns the scale after them.
float run(SceneScaleGovernor& g, double frame, double seconds) {
    float s = g.scale();
    for (double t = 0; t < seconds; t += frame) s = g.frame(frame);
    return s;
}

TEST(SceneScale, FollowsTheFrameTimeWithinItsBounds) {
    struct Case {
        std::string what;
        float start;
        double frame;  // seconds
        float expect;
    };
    const std::vector<Case> cases = {
        {"twice the budget goes to the bottom", 1.0f, 2 * kBudget, 0.5f},
        {"far over the budget stops at the bottom", 0.75f, 10 * kBudget, 0.5f},
        {"plenty of room goes to the top", 0.5f, 0.3 * kBudget, 1.0f},
        {"within the band, at the top, holds", 1.0f, 0.9 * kBudget, 1.0f},
    };
    for (const Case& c : cases) {
        SceneScaleGovernor g({}, c.start);
        EXPECT_FLOAT_EQ(run(g, c.frame, 10), c.expect) << c.what;
    }
}

TEST(SceneScale, LowersInProportionToTheShadedPixels) {
    // 1.5 times the budget at scale 1: pixels go with the square of the scale, so one decision lands near
    // sqrt(0.85 / 1.5) = 0.75, not at the bottom.
    SceneScaleGovernor g({}, 1.0f);
    float s = 1;
    for (int i = 0; i < 15; ++i) s = g.frame(1.5 * kBudget);
    EXPECT_LT(s, 1.0f);
    EXPECT_GE(s, 0.6875f);
    EXPECT_LE(s, 0.75f);
}

TEST(SceneScale, OneSlowFrameMovesNothing) {
    SceneScaleGovernor g({}, 1.0f);
    for (int i = 0; i < 14; ++i) g.frame(0.9 * kBudget);
    EXPECT_FLOAT_EQ(g.frame(0.5), 1.0f) << "a scene load's frame, among frames that hold the budget";
    EXPECT_FLOAT_EQ(g.frame(-1), 1.0f) << "a clock that went backwards";
}

TEST(SceneScale, UnderVsyncTriesAStepUpAndComesBackWhenItDoesNotHold) {
    // Under vsync every frame that holds the budget takes the budget, so room never shows: the governor
    // tries one step higher after a while.
    SceneScaleOptions o;
    o.probeSeconds = 2;
    SceneScaleGovernor g(o, 0.75f);
    EXPECT_FLOAT_EQ(run(g, kBudget, 1.5), 0.75f) << "held for a while first";
    const float tried = run(g, kBudget, 1.0);
    EXPECT_FLOAT_EQ(tried, 0.75f + SceneScaleGovernor::kStep);
    // The step up misses the budget (every other frame is dropped): back down, and the next try waits longer.
    EXPECT_LE(run(g, 2 * kBudget, 0.5), 0.75f);
    const float settled = g.scale();
    EXPECT_FLOAT_EQ(run(g, kBudget, 3.0), settled) << "the wait before the next try has doubled";
}

TEST(SceneScale, BoundsAreKeptWhateverTheOptionsSay) {
    SceneScaleOptions o;
    o.minScale = 0.01f;  // below what the renderer draws
    o.maxScale = 3;
    SceneScaleGovernor g(o, 7);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f);
    EXPECT_FLOAT_EQ(run(g, 100 * kBudget, 30), 0.25f);
}

}  // namespace
