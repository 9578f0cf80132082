/*
 * Compares the stored progress with the level after MainMenu::levelNo and writes only when that is
 * higher.
 */
#include "game/frontend/level_lock.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/frontend/main_menu.hpp"

void LevelLock::onEnable() {
    // Level 3 gives 4: a stored 2 becomes 4, a stored 6 stays.
    const std::int64_t next = std::int64_t{MainMenu::levelNo} + 1;  // no overflow, whatever levelNo holds
    if (std::int64_t{progress::readLevels()} < next) {
        progress::storeLevels(static_cast<std::int32_t>(
            std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max())));
    }
}
