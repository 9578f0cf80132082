#pragma once
// The ad networks as a system of the running application: one AdNetworks per run, so a new Application
// starts with no ad objects, no subscriptions, no unread calls and the fill draws from the seed again.
//
// Its part of every frame:
//   frameBegin  hands the frame's unscaled clock and number to the networks, so every call of the frame
//               (start-ups included) carries them; while a full-screen ad is up, captures the input for
//               this frame (see below);
//   UI presses  the UI's blocker: a press inside a shown banner or anywhere while a full-screen ad is up
//               goes to the ad and never to the UI or the immediate-mode panel beneath;
//   afterGui    pumps the networks: a full-screen ad whose frames are up closes, loads that are due are
//               answered, queued events reach their handlers, all on the main thread after the GUI pass;
//   frameEnd    ends the capture, so that the player's held keys, pedals and tilt read as what they really
//               are once the ad has gone.
//
// A full-screen ad takes all input until it closes and never touches the time scale. While the input is
// captured (eng::InputSystem::setCaptured) the game reads the back key, the drive commands, the pointer held
// on the wheel, the tilt (the phone lying flat) and this frame's key presses at rest, and a press on a UI
// button that began before the ad came up is dropped without pressing it. Nothing is saved or put back: the
// feeders go on writing what the player holds.
#include <cstdint>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "packages/ads/ad_networks.hpp"

namespace ads {

class AdsSystem : public eng::System {
  public:
    AdsSystem(eng::Application& app, AdConfig config);

    AdNetworks& networks() { return networks_; }
    const AdNetworks& networks() const { return networks_; }
    const AdConfig& config() const { return networks_.config(); }
    mobile::MobileAds& mobile() { return networks_.mobile(); }
    video::VideoAds& video() { return networks_.video(); }

    // The ad calls since the last take, oldest first: what a snapshot shows.
    std::vector<AdCall> takeCalls() { return networks_.takeCalls(); }
    // A full-screen ad is up now.
    bool fullScreenUp() const { return networks_.fullScreenAd().has_value(); }
    // Frames whose input was captured because a full-screen ad was up when they began.
    std::uint64_t heldBackFrames() const { return heldBackFrames_; }

    void frameBegin(eng::Application& app) override;
    void afterGui(eng::Application& app) override;
    void frameEnd(eng::Application& app) override;

  private:
    void installBlocker(eng::Application& app);

    AdNetworks networks_;
    bool blockerInstalled_ = false;
    std::uint64_t heldBackFrames_ = 0;
};

// Adds the ad system to a run, after the engine's systems (so the UI it blocks exists). A second call on the
// same run starts its networks afresh with the new configuration.
AdsSystem& installAdsSystem(eng::Application& app, AdConfig config = {});

// The ad system of the running application; added with the configuration's test defaults (and a log line
// saying so) when the run has none.
AdsSystem& adsSystem();

}  // namespace ads
