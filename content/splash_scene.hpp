#pragma once
// The splash scene (build index 0): the game's title over its loading screen for 7 seconds of game time,
// then the menu. The application starts here, and a level's menu command comes back here. It also
// holds the ad manager's object, the one object of the game that outlives its scene.
#include "engine/core/scene.hpp"

namespace content {

// Builds the scene's objects:
//   Canvas (BannerAds)/Background, Canvas/Title ("Haulroad"), Canvas/Tagline
//   Canvas/Loading (Loading1): Spinner (img), Bar/Fill (loadImg), Percent (myText)
//   SplashTimer (AdsScript)
//   AdManager1 (AdManager1 with the banner at the bottom, ads_vista): kept alive across loads; the
//     one of a later load removes itself
void buildSplashScene(eng::Scene& s);

}  // namespace content
