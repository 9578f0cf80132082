/*
 * Both hooks are empty overrides, so toggling the object runs no ad code.
 */
#include "game/ads/banner_ads.hpp"

void BannerAds::onEnable() {}
void BannerAds::onDisable() {}
