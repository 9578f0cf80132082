#pragma once
// The steps a recording (--record) writes: the player's devices as the window reported them before each
// frame, the frame times it really had, a lost focus, how full-screen ads closed, and a run that went
// straight into a level. docs/SCENARIOS.md describes them.
#include "app/scenario/runner.hpp"

namespace hr::scenario {

void addRecordedSteps(Extensions& ext);

}  // namespace hr::scenario
