#pragma once
// GameplayScene (build index 2): the world, the level's scripts and the HUD, wired together.
#include "engine/engine.hpp"

namespace content {

// What the level's scripts need of the UI, whoever lays it out.
struct GameplayUiRefs {
    eng::Text* levelTime = nullptr;
    eng::GameObject* coinCounter = nullptr;
    eng::Text* coinText = nullptr;
    eng::GameObject* checkpointCounter = nullptr;
    eng::Text* checkpointText = nullptr;
    eng::Image* completeFill = nullptr;
    eng::Button* pause = nullptr;
    eng::Button* camera = nullptr;
    eng::Button *steerBtn = nullptr, *tiltBtn = nullptr, *touchBtn = nullptr;
    eng::GameObject* laneButtons = nullptr;  // shown in levels with lanes
    eng::Button *laneLeft = nullptr, *laneRight = nullptr;
    eng::Button *gas = nullptr, *brake = nullptr;
    eng::Button *steerLeft = nullptr, *steerRight = nullptr;
    eng::UiRect* wheel = nullptr;
    eng::Image *edgeLeft = nullptr, *edgeRight = nullptr;  // flashed by the road-edge warning
    eng::GameObject* textPanel = nullptr;
    eng::Text* missionText = nullptr;
    eng::Button* closeMission = nullptr;
    eng::GameObject* pausePanel = nullptr;
    eng::Button *resume = nullptr, *pauseRestart = nullptr, *pauseMenu = nullptr;
    eng::GameObject* failPanel = nullptr;
    eng::Text* failReason = nullptr;
    eng::Button *failRestart = nullptr, *failMenu = nullptr;
    eng::Button* failWatch = nullptr;  // plays the seconds before the failure again
    eng::GameObject* canvas = nullptr;  // the interface's root
    eng::GameObject* completePanel = nullptr;
    eng::Button *next = nullptr, *completeRestart = nullptr, *completeMenu = nullptr;
};

// Builds the scene with the game's HUD.
void buildGameplayScene(eng::Scene& scene);
// Builds the world and the scripts, and wires them to a UI made beforehand in the scene.
void buildGameplayWorldAndScripts(eng::Scene& scene, const GameplayUiRefs& ui);

// The seven mission texts; levels 8, 9 and 10 reuse those of 4, 5 and 6.
extern const char* const kMissionTexts[7];

}  // namespace content
