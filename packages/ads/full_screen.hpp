#pragma once
// A full-screen ad (an interstitial, the rewarded video or a video placement) covers the whole screen and takes
// every press until it is closed: by a press on its close button, by AdNetworks::closeFullScreenAd, or, when
// the configuration says so, by itself a set number of frames after it opened. It never touches the game's time
// scale. At most one is up at a time, across both networks.
#include <cstdint>
#include <string>

#include "packages/ads/geometry.hpp"

namespace ads {

struct FullScreenAd {
    std::string object;         // as in the call log: "mobile.interstitial#2", "mobile.rewardedVideo", "video"
    std::string placement;      // the video network's placement name; empty for the primary network
    double shownTime = 0.0;     // unscaled seconds when it opened
    std::uint64_t shownFrame = 0;

    friend bool operator==(const FullScreenAd&, const FullScreenAd&) = default;
};

// The close button a full-screen ad draws in the top-right corner of the screen it covers (the window's own
// shape in reference pixels: on a wide window that reaches past the 1280 x 720 layout on both sides).
constexpr Rect fullScreenCloseButton(const Rect& screen = {0, 0, kScreenWidth, kScreenHeight}) {
    return {screen.x + screen.w - 80.0f, screen.y + 16.0f, 64.0f, 64.0f};
}

}  // namespace ads
