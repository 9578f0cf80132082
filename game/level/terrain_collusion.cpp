#include "game/level/terrain_collusion.hpp"

void TerrainCollusion::onCollisionEnter(eng::GameObject& other) {
    if (!other.compareTag(kCargo)) return;
    // The level-fail steps: reason, time stops, panel.
    reason->text = kReason;
    app().setTimeScale(0);
    levelFailPanel->setActive(true);
}
