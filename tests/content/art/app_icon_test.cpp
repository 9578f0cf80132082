// The page's icon: square and opaque at the sizes the manifest names, the same every time, and with the
// truck inside the circle a launcher may cut a maskable icon to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "content/art/app_icon.hpp"
#include "content/assets.hpp"

namespace {

// The red cab's paint, give or take the shading of its edges.
bool cabRed(eng::Rgba8 c) { return c.r > 170 && c.g < 80 && c.b < 80; }
bool asphalt(eng::Rgba8 c) {
    return c.r > 40 && c.r < 120 && std::abs(c.r - c.g) < 12 && std::abs(c.r - c.b) < 16;
}

TEST(AppIcon, IsSquareOpaqueAndTheSameEachTimeWithTheTruckInsideTheSafeCircle) {
    for (const int size : {192, 512}) {
        SCOPED_TRACE(size);
        const eng::ImageData icon = art::appIcon(size, content::kArtSeed);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_TRUE(icon.valid());
        if (size == 192) {
            EXPECT_EQ(icon, art::appIcon(size, content::kArtSeed));
        }
        int red = 0, outside = 0, transparent = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const eng::Rgba8 c = icon.at(x, y);
                if (c.a != 255) ++transparent;
                if (!cabRed(c)) continue;
                ++red;
                const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
                const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
                if (std::hypot(dx, dy) > 0.4f) ++outside;
            }
        EXPECT_EQ(transparent, 0);
        EXPECT_GT(red, size * size / 60) << "the cab and tail lamps are drawn";
        EXPECT_EQ(outside, 0) << "red pixels outside the maskable safe circle";
        // The road runs out under the truck: asphalt at the bottom's middle, not in the sky.
        EXPECT_TRUE(asphalt(icon.at(size * 2 / 5, size - 2)));
        EXPECT_FALSE(asphalt(icon.at(size / 2, size / 10)));
    }
}

TEST(AppIcon, SizesBelowTheSmallestAreClamped) {
    EXPECT_EQ(art::appIcon(0, 1).width, 16);
    EXPECT_EQ(art::appIcon(-5, 1).height, 16);
}

}  // namespace
