#pragma once
// The splash scene's loading screen: full after 162 frames, inside the splash's 7-second wait.
#include "game/frontend/loading_bar.hpp"
#include "game/state/cross_scene.hpp"

class Loading1 : public LoadingBar, public Loading1Statics {
public:
    static constexpr float kFillStep = 0.0062f;
    static constexpr float kSpinDegrees = 2.0f;

    Loading1();
};
