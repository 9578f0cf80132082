#pragma once
#include "engine/engine.hpp"

namespace hr {

// What the window does when it loses the focus: in a level whose time runs, the pause button's effects
// (the click, time stopped, the pause panel), without the interstitial that a press of the button asks
// for. Only when the pause button could be pressed now (shown, not covered, no full-screen ad up).
// Returns whether it paused.
bool pauseForFocusLoss(eng::Application& app);

}  // namespace hr
