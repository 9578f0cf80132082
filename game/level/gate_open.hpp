#pragma once
// Opens the current level's gate once the truck has entered a "gate" volume: the truck's rule script
// only raises isGate, and the next per-frame poll here turns the flag into the opening.
#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class GateOpen : public eng::Component, public GateOpenStatics {
  public:
    // One gate animator per level in level order (level n at n - 1), each disabled in the scene;
    // enabling it plays the opening once.
    eng::RefArray<eng::Animator> myAnim{"myAnim"};
    eng::RefArray<eng::GameObject> openingGate{"openingGate"};  // shown at start-up

    void start() override;
    void update() override;

  private:
    void OpenTheGates();
};
