#pragma once
// The menu's loading panel, shown for the last seconds before a level: full after 130 frames.
#include "game/frontend/loading_bar.hpp"

class Loading2 : public LoadingBar {
public:
    static constexpr float kFillStep = 0.0077f;
    static constexpr float kSpinDegrees = 35.0f;

    Loading2();
};
