#pragma once
// Sits on the level-fail panel, hidden with it: every time the panel is shown, whichever failure showed
// it, the registered ad manager is asked for an interstitial. With no manager registered that step is a
// scene fault, logged, and the panel shows as usual.
#include "engine/engine.hpp"

class LevelFailADs : public eng::Component {
  public:
    void onEnable() override;
};
