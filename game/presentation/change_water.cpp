/*
 * Steps a wrapping index on a key press, hides every entry, then shows the indexed one.
 */
#include "game/presentation/change_water.hpp"

void ChangeWater::update() {
    if (!eng::input().anyKeyDown() || waters.empty()) return;
    const int count = static_cast<int>(waters.size());
    currentIndex = currentIndex < count - 1 ? currentIndex + 1 : 0;
    // A null entry still takes its turn, showing nothing.
    for (long i = 0; i < count; ++i)
        if (eng::GameObject* w = waters.get(i)) w->setActiveRecursively(false);
    if (eng::GameObject* w = waters.get(currentIndex)) w->setActiveRecursively(true);
}
