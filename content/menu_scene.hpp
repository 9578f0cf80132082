#pragma once
// The menu scene (build index 1): the menu object with its seven panels, every button sending its
// command word to MainMenu.MenuSelection, and the 3D showcase of the three trucks behind them.
//
//   Menu (Canvas, MainMenu, BannerAds, the click's AudioSource); its children are the panels, in this order:
//     0 LoadingPanel   its own canvas above the others; Loading2; takes every press while shown
//     1 MainPanel      Play, Settings, RateUs, SoundOn, SoundOff
//     2 LevelPanel     LevelLockImages; Level1 .. Level10, BackFromLevel
//     3 TruckPanel     left1, left2, right1, right2, next1, next2, next3, BackFromCar
//     4 QuitPanel      Yes, No
//     5 SettingsPanel  Checkpoint, Challenging, Free, Steer, Tilt, Touch, BackFromMode
//     6 FreeModePanel  Free (hidden from the start: the free command only ever closes it)
//   Showcase: Floor, Stand1 .. Stand3 (Platform, Truck with Wheel0 .. Wheel5, and p1 .. p3, the point
//     the camera views that truck from), Trees
//   MenuCamera (cam)
#include "engine/core/scene.hpp"

namespace content {

// The store page that "rateus" opens is the run's setting `storeUrl` (the --config file, checked there to
// be an http or https address; a test page by default).
void buildMenuScene(eng::Scene& s);

}  // namespace content
