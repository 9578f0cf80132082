/*
 * Each enable calls showInterstitial, which only starts a load when none is ready.
 */
#include "game/ads/level_complete_ads.hpp"

#include "game/ads/ad_manager1.hpp"

void LevelCompleteAds::onEnable() {
    AdManager1::instance->showInterstitial();
}
