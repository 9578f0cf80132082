#pragma once
// Shows the chosen level's cargo one second of game time after the level starts (a pause delays it).
#include "engine/engine.hpp"

class luggageController : public eng::Component {
  public:
    // One cargo set per level in level order (level n at n - 1), every set hidden in the scene.
    eng::RefArray<eng::GameObject> samaan{"samaan"};

    eng::Routine load();
    void start() override;
};
