/*
 * At time scale 1, 1 / 0.0062 is about 161.3, hence 162 frames.
 */
#include "game/frontend/loading1.hpp"

Loading1::Loading1() : LoadingBar(kFillStep, kSpinDegrees) {}
