#include "game/frontend/level_lock_images.hpp"

#include "game/state/cross_scene.hpp"

void LevelLockImages::onEnable() {
    unlock(progress::readLevels());
}

void LevelLockImages::unlock(int a) {
    if (a < 2) return;
    // Bounded by the array, so a stored value of any size ends at its last element.
    const long last = static_cast<long>(a) - 2;
    for (long i = 0; i <= last && i < levels.length(); ++i) {
        auto* button = levels.at(i).getComponent<eng::Button>();
        if (button == nullptr) throw eng::SceneFault("levels", i, "carries no button");
        button->interactable = true;
    }
}
