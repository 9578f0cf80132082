#pragma once
// What a windowed run is like to the game, apart from the window itself: its clocks, and the pause a lost
// focus makes. A recording of a windowed run replays headless with both.
#include "engine/engine.hpp"

namespace hr {

// The clocks of a windowed run, which advance by real frame times: one frame advances the game at most a
// tenth of a second, which keeps real time down to ten frames a second, costs the countdown at most that
// for any hitch, and holds a frame to five physics steps, so one slow frame does not make the next one
// slower; the first two frames of each scene (the load, then the first drawing of its art) advance a
// nominal sixtieth each, so a level, restarted or not, starts its countdown at its full limit.
eng::AppConfig windowedConfig();

// What the window does when it loses the focus: in a level whose time runs, the pause button's effects
// (the click, time stopped, the pause panel), without the interstitial that a press of the button asks
// for. Only when the pause button could be pressed now (shown, not covered, no full-screen ad up).
// Returns whether it paused.
bool pauseForFocusLoss(eng::Application& app);

}  // namespace hr
