#pragma once
// The second ad network: initialised with the game's identifier when this component starts, and a video
// shown by placement name on request. The identifier and the placement start from the run's ad settings;
// a scene may set its own.
#include <string>

#include "engine/engine.hpp"

class ads_vista : public eng::Component {
  public:
    std::string idgame;       // the network's game identifier, decimal digits
    std::string PlacementId;  // the placement DisplayInterstitial shows ("video" unless set otherwise)
    bool testMode = true;     // initialise the network in test mode

    ads_vista();

    // Shows the placement when it is ready; otherwise says so in the log and shows nothing.
    void DisplayInterstitial();

    void start() override;
};
