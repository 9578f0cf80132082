#include "game/level/player_spawns_point.hpp"

#include "game/frontend/main_menu.hpp"

void PlayerSpawnsPoint::start() {
    PlayerSpawn();
}

void PlayerSpawnsPoint::PlayerSpawn() {
    // The marker is looked up first: a level without one (free mode before any level) moves nothing.
    const eng::Transform& marker = spawnPoints.at(MainMenu::levelNo - 1).transform();
    const eng::Vec3 position = marker.position();
    const eng::Quat rotation = marker.rotation();
    // Only the pose is written; the truck keeps its velocity and controls, its cargo moves with it.
    eng::Transform& truck = Player->transform();
    truck.setPosition(position);
    truck.setRotation(rotation);
    eng::Transform& rig = cam->transform();
    rig.setPosition(position);
    rig.setRotation(rotation);
}
