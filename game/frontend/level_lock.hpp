#pragma once
// Records the unlock progress when a level is completed. It sits on the level-complete panel (or
// inside it), hidden until the panel is shown, so one completion stores at most once.
#include "engine/engine.hpp"

class LevelLock : public eng::Component {
public:
    // Raises "levels" to the level after the one just played; it never lowers it.
    void onEnable() override;
};
