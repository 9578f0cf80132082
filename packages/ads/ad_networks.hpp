#pragma once
// The two ad networks the game talks to, behind one object that a new run of the application resets: the
// primary mobile network (banner views, interstitials, the rewarded video) and the video network. Nothing here
// is global; the rewarded video is "one per process" within this object.
//
// The host's part, on the main thread, once per frame:
//   setTime(now, frame)  at the start of the frame (optional), so that the calls of the frame carry its time;
//   press(x, y)          for each pointer press, before the UI beneath: true when an ad took it;
//   pump(now, frame)     after the GUI pass: closes a full-screen ad whose time is up, answers the loads that are
//                        due and hands every queued event to its handlers, in the order they happened.
// `now` is unscaled (real) time in seconds: loads go on while the game's time is stopped.
//
// Nothing takes a lock or starts a thread. The only exception this layer throws is ConfigError, from the
// configuration readers in config.hpp.
//
// The folder: config.hpp (settings file), mobile_ads.hpp (primary network), video_ads.hpp (video network),
// call_log.hpp (what was called), full_screen.hpp and geometry.hpp (what is on screen), core.hpp (internal:
// clock, event queue, fill draws).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/log.hpp"
#include "packages/ads/call_log.hpp"
#include "packages/ads/config.hpp"
#include "packages/ads/full_screen.hpp"
#include "packages/ads/mobile_ads.hpp"
#include "packages/ads/video_ads.hpp"

namespace ads {

namespace detail {
class Core;
}

class AdNetworks {
public:
    AdNetworks(AdConfig config, eng::Log& log);
    ~AdNetworks();
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    const AdConfig& config() const;

    // A new run: every object, handle, subscription, queued event and unread call of the old run is gone, the
    // clock is at zero and the fill draws start again from the seed. References to mobile() and video() stay
    // valid. May be called from inside an event handler: the rest of that pump is dropped.
    void reset();
    void reset(AdConfig config);

    mobile::MobileAds& mobile() { return *mobile_; }
    video::VideoAds& video() { return *video_; }
    const mobile::MobileAds& mobile() const { return *mobile_; }
    const video::VideoAds& video() const { return *video_; }

    void setTime(double unscaledNow, std::uint64_t frame);
    // Returns how many queued deliveries ran. A pump from inside an event handler is refused (logged).
    std::size_t pump(double unscaledNow, std::uint64_t frame);

    // The calls since the last take, oldest first.
    std::vector<AdCall> takeCalls();
    std::uint64_t droppedCalls() const;

    // The full-screen ad that is up, if any: while it is, it takes every press.
    const std::optional<FullScreenAd>& fullScreenAd() const;
    // The player closes it (the window's close button). `completed` false: it was cut short, so a rewarded
    // video earns nothing and a video placement reports Skipped. False when nothing was up.
    bool closeFullScreenAd(bool completed = true);
    // How many frames a full-screen ad stays up before it closes by itself (0: until closed); the
    // configuration's value until changed. A windowed run sets 0 and lets the close button do it.
    void setCloseAfterFrames(std::uint32_t frames);

    // Where the full-screen ad's close button is: in the corner of the screen the banners keep to.
    Rect closeButton() const;

    // A pointer press at x, y in the reference screen. A full-screen ad takes it (its close button closes it);
    // otherwise the newest banner view on screen under it takes it. False when no ad is there.
    bool press(float x, float y);

private:
    void announce();

    std::unique_ptr<detail::Core> core_;
    std::unique_ptr<mobile::MobileAds> mobile_;
    std::unique_ptr<video::VideoAds> video_;
};

}  // namespace ads
