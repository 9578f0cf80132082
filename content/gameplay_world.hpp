#pragma once
// The world of the gameplay scene: terrain, the shared environment, the ten levels built from their
// files (roads and everything placed along them), the truck with its bodies and cargo sets, and the
// camera rig. The scripts and the UI are added and wired by the scene builder.
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

namespace content {

struct GameplayWorld {
    eng::GameObject* environ = nullptr;
    std::vector<eng::GameObject*> levels;       // Level1..Level10
    std::vector<eng::GameObject*> spawnPoints;  // one marker a level
    std::vector<eng::Animator*> gateAnimators;  // one a level (disabled; lifts the level's barriers)
    std::vector<eng::GameObject*> roads;        // every road object, for theming
    std::vector<eng::GameObject*> groundBodies; // what cargo must not touch: the terrain and the roads
    std::vector<eng::GameObject*> waters;       // water surfaces

    eng::GameObject* truck = nullptr;
    eng::GameObject *body1 = nullptr, *body2 = nullptr, *body3 = nullptr;
    std::vector<eng::GameObject*> cargoSets;  // children of the truck, hidden
    eng::GameObject* fire = nullptr;          // the fire effect at the truck, hidden
    eng::GameObject* cameraRig = nullptr;
    std::vector<eng::GameObject*> cameras;  // chase, bumper, overview

    eng::Terrain* terrain = nullptr;
    eng::MaterialPtr treeMaterial;
    // The terrain's five texture sets (one texture per paint layer).
    std::vector<eng::TexturePtr> snow, grassy, desert, meadow, dunes;
};

GameplayWorld buildGameplayWorld(eng::Scene& scene);
// For measuring what hidden levels cost: 0 builds all ten levels' content (the game), n only level n's
// (the other level objects stay empty).
void setOnlyLevelBuilt(int n);

// Follows the truck with the camera rig: position eased, heading turned towards the truck's.
class CameraFollow : public eng::Component {
public:
    eng::Ref<eng::GameObject> target{"target"};
    float ease = 0.12f;  // of the remaining distance per frame at 60 frames a second
    void update() override;
};

}  // namespace content
