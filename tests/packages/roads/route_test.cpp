#include <gtest/gtest.h>

#include <algorithm>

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

// The nearest-point search skips samples that cannot be nearer; it must still find exactly the distance a
// scan of every sample finds, on a winding, climbing route with points on it, beside it, on the far side of
// a hairpin and far off it, with and without a hint.
TEST(Route, TheNearestPointSearchFindsWhatAScanOfEverySampleFinds) {
    const Route r({{0, 0, 0}, {0, 2, 60}, {30, 5, 90}, {60, 3, 60}, {58, 0, 0}, {120, 8, 10}, {125, 4, 120}});
    const auto& s = r.samples();
    auto scan = [&](const Vec3& p, float hint, float window) {
        std::size_t lo = 0, hi = s.size() - 1;
        if (hint >= 0) {
            const float step = r.length() / static_cast<float>(s.size() - 1);
            hint = std::min(hint, r.length());
            lo = static_cast<std::size_t>(std::max(0.0f, (hint - window) / step));
            hi = std::min(s.size() - 1, static_cast<std::size_t>((hint + window) / step) + 1);
            lo = std::min(lo, hi);
        }
        float best = 1e30f;
        std::size_t bi = lo;
        for (std::size_t i = lo; i <= hi; ++i) {
            const Vec3 d = s[i].position - p;
            if (d.x * d.x + d.z * d.z < best) best = d.x * d.x + d.z * d.z, bi = i;
        }
        float bestD = s[bi].distance;
        best = 1e30f;
        for (std::size_t i = bi > 0 ? bi - 1 : 0; i < std::min(bi + 1, s.size() - 1); ++i) {
            const Vec3 a = s[i].position, b = s[i + 1].position;
            const Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
            const float len2 = ab.dot(ab);
            const float u = len2 > 0 ? std::clamp(ap.dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
            const Vec3 q = ap - ab * u;
            if (q.dot(q) < best) best = q.dot(q), bestD = s[i].distance + (s[i + 1].distance - s[i].distance) * u;
        }
        return bestD;
    };
    int checked = 0;
    for (float along = 0; along <= r.length(); along += 3.7f)
        for (const float off : {0.0f, 1.3f, -4.0f, 15.0f, -31.0f, 250.0f}) {
            const Vec3 p = r.place(along, off);
            for (const auto& [hint, window] : {std::pair{-1.0f, 40.0f}, {along, 40.0f}, {along + 25, 10.0f}}) {
                ASSERT_EQ(r.closestDistance(p, hint, window), scan(p, hint, window)) << along << " " << off << " " << hint;
                ++checked;
            }
        }
    EXPECT_GT(checked, 1000);
}
