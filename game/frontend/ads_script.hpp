#pragma once
// The splash timer: the splash scene stays for 7 seconds of game time (a pause stretches it), then the
// menu scene replaces it. It shows no ad, whatever its name says.
#include "engine/engine.hpp"

class AdsScript : public eng::Component {
public:
    static constexpr double kSplashSeconds = 7.0;

    // On creation: starts Loading.
    void awake() override;
    // Waits kSplashSeconds of game time, then loads MenuScene at once (not in the background).
    eng::Routine Loading();
};
