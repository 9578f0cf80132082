/*
 * Maps a level's fail text to a cause by comparing it with the constants the level scripts
 * declare, and a cause to a fixed word, keeping no state.
 */
#include "content/failure_cause.hpp"

#include "game/level/player_script.hpp"
#include "game/level/terrain_collusion.hpp"
#include "game/level/timer_test.hpp"

namespace content {

// The whole text must match, case included, so a reason with even one extra character gives None.
FailureCause causeOfReason(std::string_view r) {
    if (r == PlayerScript::kGroundReason) return FailureCause::Ground;
    if (r == PlayerScript::kWaterReason) return FailureCause::Water;
    // The fire reason is what counts as a mine.
    if (r == PlayerScript::kFireReason) return FailureCause::Mine;
    if (r == PlayerScript::kStoneReason) return FailureCause::Stone;
    if (r == TimerTest::kReason) return FailureCause::Time;
    if (r == TerrainCollusion::kReason) return FailureCause::Cargo;
    return FailureCause::None;
}

const char* causeName(FailureCause c) {
    switch (c) {
        case FailureCause::Ground: return "ground";
        case FailureCause::Water: return "water";
        case FailureCause::Mine: return "mine";
        case FailureCause::Stone: return "stone";
        case FailureCause::Time: return "time";
        case FailureCause::Cargo: return "cargo";
        case FailureCause::None: break;
    }
    // Also reached by a value outside the enum, so the result is never null.
    return "none";
}

}  // namespace content
