#pragma once
// Marks a screen that carries the banner. The banner is put up once, by the ad manager's start-up, and
// stays for the whole run, so showing or hiding such a screen changes nothing.
#include "engine/engine.hpp"

class BannerAds : public eng::Component {
  public:
    void onEnable() override;
    void onDisable() override;
};
