#pragma once
// The failure replay in the gameplay scene: its stand-ins, camera, overlay and witnesses.
#include "content/failure_replay.hpp"
#include "engine/engine.hpp"

namespace content {

struct GameplayUiRefs;
struct GameplayWorld;

// Makes the replay's stand-ins and its camera in the scene, its overlay inside the fail panel, and wires
// it to the world and the panel's "WATCH AGAIN" button.
FailureReplay& buildFailureReplay(eng::Scene& s, const GameplayWorld& w, const GameplayUiRefs& ui,
                                  eng::Button* watchButton, eng::GameObject* canvas);

}  // namespace content
