#include <gtest/gtest.h>

#include "packages/roads/route.hpp"

using eng::Vec3;
using roads::Route;

TEST(Route, AStraightRouteHasItsLengthAndPlacesOffsetsToTheDriversLeft) {
    const Route r({{0, 0, 0}, {-50, 0, 0}, {-100, 0, 0}});  // driven towards -x
    EXPECT_NEAR(r.length(), 100, 1e-2);
    const auto f = r.at(30);
    EXPECT_NEAR(f.position.x, -30, 1e-3);
    EXPECT_NEAR(f.tangent.x, -1, 1e-4);
    EXPECT_NEAR(f.left.z, 1, 1e-4);  // +z is the driver's left
    const Vec3 p = r.place(30, 3);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_NEAR(r.offsetOf(p, 30), 3, 1e-4);
    EXPECT_NEAR(r.closestDistance({-42, 0, 5}), 42, 1e-2);
    EXPECT_NEAR(r.at(-10).position.x, 0, 1e-4);  // clamped
    EXPECT_NEAR(r.at(500).position.x, -100, 1e-4);
}

TEST(Route, ACurvePassesThroughItsControlPointsAndKnowsWhichWayItTurns) {
    // A left turn: north (+z) then west (-x).
    const Route r({{0, 0, 0}, {0, 0, 40}, {-40, 0, 80}, {-80, 0, 80}});
    for (const Vec3& c : r.controlPoints()) {
        const float d = r.closestDistance(c);
        const Vec3 p = r.at(d).position;
        EXPECT_NEAR((p - c).length(), 0, 0.05f);
    }
    EXPECT_GT(r.curvature(r.closestDistance({-40, 0, 80}) - 20), 0);
    const Route right({{0, 0, 0}, {0, 0, 40}, {40, 0, 80}, {80, 0, 80}});
    EXPECT_LT(right.curvature(right.closestDistance({40, 0, 80}) - 20), 0);
    // Samples are evenly spaced by arc length.
    const auto& s = r.samples();
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_NEAR((s[i].position - s[i - 1].position).length(), 0.5f, 0.05f);
}

TEST(Route, AHintKeepsTheSearchOnTheRightStretchOfALoop) {
    // Out along +z and back along a parallel line 10 m away.
    const Route r({{0, 0, 0}, {0, 0, 100}, {10, 0, 110}, {20, 0, 100}, {20, 0, 0}});
    const Vec3 p{12, 0, 50};  // nearer the way back
    const float back = r.closestDistance(p);
    EXPECT_GT(back, r.length() / 2);
    EXPECT_LT(r.closestDistance(p, 50, 30), 70);
}

TEST(Route, AHintPastTheEndSearchesTheRoutesOwnEnd) {
    // A hint kept from a longer route, or one gone stale, must not send the search past the samples.
    const Route r({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    for (const float hint : {r.length() + 1, r.length() + 45, 5000.0f, 1e9f}) {
        EXPECT_NEAR(r.closestDistance({0, 0, 98}, hint, 40), 98, 0.5f) << hint;
        EXPECT_NEAR(r.closestDistance({0, 0, 300}, hint, 40), r.length(), 0.5f) << hint;
    }
}
