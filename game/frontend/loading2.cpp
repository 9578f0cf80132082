/*
 * At time scale 1, 1 / 0.0077 is about 129.9, hence 130 frames.
 */
#include "game/frontend/loading2.hpp"

Loading2::Loading2() : LoadingBar(kFillStep, kSpinDegrees) {}
