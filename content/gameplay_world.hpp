#pragma once
// The world of the gameplay scene: terrain, the shared environment, the ten levels built from their
// files (roads and everything placed along them), the truck with its bodies and cargo sets, and the
// camera rig. The scripts and the UI are added and wired by the scene builder.
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "packages/vehicle/truck_controller.hpp"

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

// What touches for one of the three drawn trucks: its boxes (each within that body as it is drawn, so what
// touches a hazard is what the player sees there) and its bed, in the truck's frame.
struct TruckFit {
    std::vector<eng::phys::ShapeDef> shapes;
    std::vector<std::string> names;
    vehicle::BedDesign bed;
};
// look: 0 red, 1 yellow, 2 blue (art::TruckLook).
TruckFit truckFit(int look);

// On each of the truck's bodies: when the body is shown, its boxes and bed become the truck's, and each
// level's cargo set is put on this bed (the load from the cab backwards, logs along the middle).
class TruckBodyFit : public eng::Component {
public:
    eng::Ref<vehicle::TruckController> truck{"truck"};
    TruckFit fit;
    eng::RefArray<eng::GameObject> cargoSets{"cargoSets"};
    std::vector<float> cargoAlong;  // each set's local z on this bed
    void onEnable() override;
};

// Follows the truck with the camera rig: position eased, heading turned towards the truck's. The chase
// camera looks along the road rather than along the truck: it turns with the road where the truck is and
// only partly with the truck, so a truck pointing at an edge is seen pointing at it. Turned well across
// the road (or far from it) the camera goes back behind the truck.
class CameraFollow : public eng::Component {
public:
    eng::Ref<eng::GameObject> target{"target"};
    eng::Ref<eng::GameObject> chase{"chase"};  // the camera that looks along the road; may be missing
    eng::Vec3 chaseAt{0, 4.6f, -10.5f};        // its place behind the truck, in the rig's frame
    float chasePitch = 14;                     // degrees down
    float ease = 0.12f;        // of the remaining distance per frame at 60 frames a second
    float truckShare = 0.3f;   // of the truck's angle to the road that the chase camera turns with
    void update() override;
    // The chase camera's heading against the rig's, in degrees (positive towards +x).
    float chaseTurn() const { return chaseTurn_; }

private:
    float along_ = -1;  // where on the road the truck was last frame
    float chaseTurn_ = 0;
};

}  // namespace content
