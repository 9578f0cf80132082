/*
 * An enable shows the interstitial already loaded, or starts loading one for later.
 */
#include "game/ads/level_fail_ads.hpp"

#include "game/ads/ad_manager1.hpp"

void LevelFailADs::onEnable() {
    AdManager1::instance->showInterstitial();
}
