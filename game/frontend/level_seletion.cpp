/*
 * Turns on the shared environment, then leaves at most one level's objects active.
 */
#include "game/frontend/level_seletion.hpp"

#include "game/frontend/main_menu.hpp"

void LevelSeletion::start() {
    environ->setActive(true);
    selectLevel();
}

void LevelSeletion::selectLevel() {
    for (long i = 0; i < levels.length(); ++i) levels.at(i).setActive(false);
    // Level 3 gives index 2; level 0 gives -1, which the range check rejects.
    const long index = static_cast<long>(MainMenu::levelNo) - 1;
    if (index >= 0 && index < levels.length()) levels.at(index).setActive(true);
}
