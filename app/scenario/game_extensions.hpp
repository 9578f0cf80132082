#pragma once
#include "app/scenario/runner.hpp"

namespace hr::scenario {

// The runner as the executable uses it: the format's own steps and snapshot, and what the game's layers
// plug into it (each adds its steps, actions, snapshot fields and hooks here).
Extensions gameExtensions();

}  // namespace hr::scenario
