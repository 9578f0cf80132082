// The example configuration shipped with the game reads back as the defaults it shows.
#include <gtest/gtest.h>

#include "packages/ads/config.hpp"

TEST(AdConfigExample, TheShippedExampleIsTheTestDefaults) {
    const ads::AdConfig c = ads::loadConfig(HR_SOURCE_DIR "/config/ads.example.json");
    const ads::AdConfig d;
    EXPECT_EQ(c.bannerAdId, d.bannerAdId);
    EXPECT_EQ(c.interstitialAdId, d.interstitialAdId);
    EXPECT_EQ(c.rewardVideoAdId, d.rewardVideoAdId);
    EXPECT_EQ(c.videoGameId, d.videoGameId);
    EXPECT_EQ(c.videoPlacementId, d.videoPlacementId);
    EXPECT_EQ(c.storeUrl, d.storeUrl);
    EXPECT_EQ(c.fillRate, d.fillRate);
}
