#pragma once
// Puts the truck and the camera rig on the chosen level's spawn marker when the level starts.
#include "engine/engine.hpp"

class PlayerSpawnsPoint : public eng::Component {
  public:
    eng::Ref<eng::GameObject> Player{"Player"};  // the truck the vehicle controller drives
    // One marker per level in level order (level n at n - 1); only its world pose is used.
    eng::RefArray<eng::GameObject> spawnPoints{"spawnPoints"};
    eng::Ref<eng::GameObject> cam{"cam"};  // the camera rig that follows the truck

    void PlayerSpawn();
    void start() override;
};
