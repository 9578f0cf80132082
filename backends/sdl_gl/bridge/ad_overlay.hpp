#pragma once
// What the ad stand-ins show on screen, as plain data the app reads from its ad system each frame, and how
// it is drawn over the interface: banner strips, and a full-screen ad with its close button on top of all.
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl_gl/draw_list.hpp"

namespace sdlgl {

struct AdOverlay {
    struct Banner {
        UiRect rect;         // reference pixels
        bool loaded = false;  // an ad is in it; an empty banner view draws nothing
        std::string label;   // e.g. the ad unit
    };
    struct FullScreen {
        std::string title;   // "Interstitial", "Rewarded video", ...
        std::string detail;  // a second line: the object or placement
        UiRect close;        // the close button, reference pixels
    };
    std::vector<Banner> banners;  // oldest first: the newest draws on top
    std::optional<FullScreen> fullScreen;
};

// Appends the overlay's drawing; `window` is the whole window in reference pixels (UiViewport::window).
void drawAdOverlay(const AdOverlay& ads, const UiRect& window, std::vector<UiCommand>& out);

}  // namespace sdlgl
