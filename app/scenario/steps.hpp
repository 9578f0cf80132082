#pragma once
#include "app/scenario/script.hpp"

namespace hr::scenario {

// The largest frame count one step may ask for (about 46 hours at 60 frames a second).
constexpr long kMaxStepFrames = 10'000'000;

// Defines the format's own steps: press, click, back, key, drive, tilt, frames, wait, autopilot (parsed,
// with no action until one is set), newrun and dump.
void defineBuiltinSteps(StepTable& table);

}  // namespace hr::scenario
