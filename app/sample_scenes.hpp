#pragma once
// A developer check, not the game: two tiny scenes (`--scenes sample`) for trying the scenario runner end
// to end from the command line before the game's own scenes exist.
#include "engine/core/application.hpp"

namespace hr {

// Scene 0 "SampleStart": a title text, buttons that change it, show and hide a covering panel, unlock a
// stored level and load scene 1, a locked button, a bar whose fill grows each frame, a count of frames
// with the back key held, and a routine that logs after one second of game time.
// Scene 1 "SampleOther": a text and a button back to scene 0.
void registerSampleScenes(eng::Application& app);

}  // namespace hr
