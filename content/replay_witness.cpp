/*
 * Sorts the engine's contact callbacks into failure causes by the other object's tag or component,
 * and passes them to the replay; the sign of piece separates truck from cargo.
 */
#include "content/replay_witness.hpp"

#include "game/level/player_script.hpp"
#include "game/level/terrain_collusion.hpp"

namespace content {

void ReplayWitness::onTriggerEnter(eng::GameObject& other) {
    // Triggers count for the truck alone; a cargo piece is judged by its collisions.
    if (piece >= 0) return;
    const std::string& tag = other.tag();
    FailureCause c = FailureCause::None;
    if (tag == PlayerScript::kGround) c = FailureCause::Ground;
    else if (tag == PlayerScript::kWater) c = FailureCause::Water;
    else if (tag == PlayerScript::kFire) c = FailureCause::Mine;
    if (c != FailureCause::None) replay->noteContact(c, other);
}

void ReplayWitness::onCollisionEnter(eng::GameObject& other) {
    if (piece < 0) {
        if (other.tag() == PlayerScript::kStone) replay->noteContact(FailureCause::Stone, other);
        return;
    }
    // Here the component decides, not the tag; the index lets playback mark the piece that fell.
    if (other.getComponent<TerrainCollusion>() != nullptr) replay->noteContact(FailureCause::Cargo, other, piece);
}

}  // namespace content
