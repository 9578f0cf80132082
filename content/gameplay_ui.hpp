#pragma once
// The gameplay scene's interface: the HUD, the mission panel, the pause panel and the two result
// panels, under one canvas. The scripts that the buttons call live on the level's world objects, so
// the scene builder binds them; each button's comment gives the binding it is to get, written as
// snapshots name it, e.g. b->bind("GamePlay.Pause", [gp] { gp->Pause(); }).
//
// The canvas's children, bottom first (later siblings draw above and take presses first):
//   Hud                 the driving controls and counters
//   TextPanel           the mission text, shown when the level starts
//   PausePanel          covers the whole screen and takes every press; hidden
//   LevelFailPanel      covers the whole screen and takes every press; hidden
//   LevelCompletePanel  the same, and above the fail panel should both be shown; hidden
//
// No script of the level is placed here but the banner's marker (BannerAds on Hud): the panel scripts
// (SoundController on PausePanel, LevelLock and LevelCompleteAds on LevelCompletePanel, LevelFailADs on
// LevelFailPanel) are the scene builder's, with the rest of the level's scripts.
// Everything is laid out clear of the ad banner at the bottom centre of the screen.
#include "content/gameplay_scene.hpp"
#include "engine/engine.hpp"

namespace content {

namespace ui {
class SteeringView;
class DriveGauges;
}

struct GameplayUi {
    eng::GameObject* canvas = nullptr;  // "Canvas"
    eng::GameObject* hud = nullptr;     // "Canvas/Hud"

    // ---- HUD, top ----
    // TimerTest.levelTime. Its scene text is "600": the limit of free mode before any level.
    eng::Text* levelTime = nullptr;
    // GamePlay.coinsCounter: the coin counter's card, hidden (level 2 shows it).
    eng::GameObject* coinsCounter = nullptr;
    eng::Text* coinsText = nullptr;  // PlayerScript.coinsCounter, inside that card
    // GamePlay.checkpointCounter: the checkpoint counter's card, hidden (level 3 shows it).
    eng::GameObject* checkpointCounter = nullptr;
    eng::Text* checkpointText = nullptr;  // PlayerScript.checkPointCounter, inside that card
    eng::Image* completeImg = nullptr;    // PlayerScript.completeImg: the finish bar's fill, empty
    // Beside the finish bar: how far the finish zone still is along the road (hidden in free mode).
    eng::GameObject* distanceGroup = nullptr;
    eng::Text* distanceToFinish = nullptr;
    eng::Button* pause = nullptr;         // bind "GamePlay.Pause"
    eng::Button* changeCam = nullptr;     // bind "CamChange.ChangeCam"
    // The steering-scheme buttons; their objects are ControlMain.SteerBtn, .tiltBtn and .touchBtn. At the
    // start only SteerBtn shows: the truck begins in the touch scheme (both of the vehicle controller's
    // switches off), whose next scheme in the cycle is the wheel. Each reads "SWITCH TO" over the name of
    // the scheme it selects. Pause, camera and lane buttons show their keys in a corner.
    eng::Button* steerBtn = nullptr;  // "SteerBtn": bind "ControlMain.steer"
    eng::Button* tiltBtn = nullptr;   // "tiltBtn": bind "ControlMain.Tilt"; hidden
    eng::Button* touchBtn = nullptr;  // "touchBtn": bind "ControlMain.touch"; hidden

    // ---- HUD, sides: lane changes ----
    // The two lane buttons' group, hidden: show it in the levels that have lane sections.
    eng::GameObject* laneButtons = nullptr;
    eng::Button* laneLeft = nullptr;   // bind "ChangeLane.LeftBtn"
    eng::Button* laneRight = nullptr;  // bind "ChangeLane.RightBtn"

    // ---- HUD, bottom: driving ----
    // The speedometer over the pedals; the gauges keep it and the distance to the finish up to date.
    eng::Text* speed = nullptr;
    ui::DriveGauges* gauges = nullptr;
    // Pedals are held, not pressed: leave them unbound and hand them to the vehicle controller.
    eng::Button* gasPedal = nullptr;    // TruckController.gasPedal
    eng::Button* brakePedal = nullptr;  // TruckController.brakePedal
    eng::UiRect* steeringWheel = nullptr;  // TruckController.steeringWheel; dragged, hidden
    eng::Button* steerLeft = nullptr;      // TruckController.leftButton; held, unbound
    eng::Button* steerRight = nullptr;     // TruckController.rightButton; held, unbound
    // Shows the wheel or the two steering buttons as the truck's scheme asks; it follows the scene's
    // vehicle::TruckController unless its `truck` is set to another.
    ui::SteeringView* steeringView = nullptr;
    // The screen's edges, hidden: the scene's road-edge warning (ui::EdgeWarning) flashes them.
    eng::Image *edgeLeft = nullptr, *edgeRight = nullptr;

    // ---- mission panel ----
    // WriteText.TextPanel and GamePlay.writingPanel (the same panel); shown.
    eng::GameObject* textPanel = nullptr;
    eng::Text* textArea = nullptr;        // WriteText.textArea
    eng::Button* closeText = nullptr;     // bind "GamePlay.CloseWritingPanel"

    // ---- pause panel ----
    eng::GameObject* pausePanel = nullptr;  // GamePlay.pausePanel; the place for SoundController
    eng::Button* resume = nullptr;          // bind "GamePlay.Resume"
    eng::Button* pauseRestart = nullptr;    // bind "GamePlay.Restart"
    eng::Button* pauseMenu = nullptr;       // bind "GamePlay.Menu"
    eng::GameObject* keyLegend = nullptr;   // the desktop's keys, beside the pause card

    // ---- level-fail panel ----
    // PlayerScript.levelFailPanel and TimerTest.LevelFailPanel; the place for LevelFailADs.
    eng::GameObject* levelFailPanel = nullptr;
    eng::Text* levelFailReason = nullptr;  // PlayerScript.levelFailReason and TimerTest.reason; empty
    eng::Button* failRestart = nullptr;    // bind "GamePlay.Restart"
    eng::Button* failMenu = nullptr;       // bind "GamePlay.Menu"
    eng::Button* failWatch = nullptr;      // "WatchAgain": bind "FailureReplay.Watch"

    // ---- level-complete panel ----
    // PlayerScript.levelCompletePanel; the place for LevelLock and LevelCompleteAds.
    eng::GameObject* levelCompletePanel = nullptr;
    eng::Button* completeNext = nullptr;     // bind "GamePlay.Next"
    eng::Button* completeRestart = nullptr;  // bind "GamePlay.Restart"
    eng::Button* completeMenu = nullptr;     // bind "GamePlay.Menu"
};

// Makes the whole interface as the last child of parent (a root when parent is null). The pointers stay
// valid for the life of the scene.
GameplayUi buildGameplayUi(eng::Scene& s, eng::GameObject* parent);

// The same widgets as the level's scripts are wired to them.
GameplayUiRefs refsOf(const GameplayUi& ui);

}  // namespace content
