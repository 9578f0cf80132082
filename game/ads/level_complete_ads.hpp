#pragma once
// Sits on the level-complete panel, hidden with it: every time the panel is shown, the registered ad
// manager is asked for an interstitial. With no manager registered (the gameplay scene opened on its own)
// that step is a scene fault, logged, and the panel shows as usual.
#include "engine/engine.hpp"

class LevelCompleteAds : public eng::Component {
  public:
    void onEnable() override;
};
