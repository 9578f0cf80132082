// How the 3D scene's resolution follows the frame time: down when frames run over the budget, up when
// there is room, held in between, never outside its bounds, not moved by a single slow frame, and not
// lowered where lowering buys no frame time.
#include <gtest/gtest.h>

#include <algorithm>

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

// A renderer whose frame is `fixed` seconds whatever the scale plus `atFull` seconds of the scene's
// pixels at scale 1 (they go with the square of the scale): `seconds` of its frames, the scale after them.
float runFollowing(SceneScaleGovernor& g, double fixed, double atFull, double seconds) {
    float s = g.scale();
    for (double t = 0; t < seconds;) {
        const double frame = fixed + atFull * static_cast<double>(s) * static_cast<double>(s);
        s = g.frame(frame);
        t += frame;
    }
    return s;
}

TEST(SceneScale, FollowsTheFrameTimeWithinItsBounds) {
    struct Case {
        std::string what;
        float start;
        double fixed, atFull;  // seconds: of every frame, and of the scene's pixels at scale 1
        float expect;
    };
    const std::vector<Case> cases = {
        {"five times the budget in the pixels goes to the bottom", 1.0f, 0, 5 * kBudget, 0.5f},
        {"far over the budget stops at the bottom", 0.75f, 0, 10 * kBudget, 0.5f},
        {"twice the budget in the pixels settles between", 1.0f, 0, 2 * kBudget, 0.625f},
        {"plenty of room goes to the top", 0.5f, 0.3 * kBudget, 0, 1.0f},
        {"within the band, at the top, holds", 1.0f, 0.9 * kBudget, 0, 1.0f},
        // A frame bound by something else than the scene's pixels: a lower scale would only blur it.
        {"over the budget but not in the pixels stays at the top", 1.0f, 2 * kBudget, 0, 1.0f},
        {"over the budget, the pixels a small part, stays at the top", 1.0f, 1.8 * kBudget, 0.1 * kBudget, 1.0f},
    };
    for (const Case& c : cases) {
        SceneScaleGovernor g({}, c.start);
        EXPECT_FLOAT_EQ(runFollowing(g, c.fixed, c.atFull, 10), c.expect) << c.what;
    }
}

TEST(SceneScale, TakesBackAStepDownThatBuysNothingAndWaitsBeforeTryingAgain) {
    SceneScaleOptions o;
    o.retrySeconds = 5;
    SceneScaleGovernor g(o, 1.0f);
    // Two decisions: one step down, then back up when the frame did not get faster.
    float lowest = 1;
    for (int i = 0; i < 30; ++i) lowest = std::min(lowest, g.frame(2 * kBudget));
    EXPECT_LT(lowest, 1.0f) << "it did try";
    EXPECT_FLOAT_EQ(g.scale(), 1.0f) << "and took it back";
    // For the next while it holds, however long the frames.
    EXPECT_FLOAT_EQ(run(g, 2 * kBudget, 4), 1.0f);
    // Then it tries again; when the scene's pixels are now what the frame is, the step down stays.
    EXPECT_LT(runFollowing(g, 0, 2 * kBudget, 10), 1.0f);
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
    EXPECT_FLOAT_EQ(runFollowing(g, 0, 100 * kBudget, 30), 0.25f);
}

}  // namespace
