/*
 * Forwards the host's clock, pump and presses to one core that both networks are built on, and
 * reads the call log and the full-screen ad back from it. A reset renews the core first, then the
 * two networks on top of it.
 */
#include "packages/ads/ad_networks.hpp"

#include <fmt/format.h>

#include "packages/ads/core.hpp"

namespace ads {

AdNetworks::AdNetworks(AdConfig config, eng::Log& log)
    : core_(std::make_unique<detail::Core>(std::move(config), log)),
      mobile_(new mobile::MobileAds(*core_)),
      video_(new video::VideoAds(*core_)) {
    announce();
}

// Defaulted here because the header only forward-declares Core, and unique_ptr needs the full type
// to delete it. Members are destroyed in reverse order, so both networks go before their core.
AdNetworks::~AdNetworks() = default;

const AdConfig& AdNetworks::config() const { return core_->config; }

// The argument is a copy, so moving it into the core cannot empty the configuration it came from.
void AdNetworks::reset() { reset(core_->config); }

void AdNetworks::reset(AdConfig config) {
    core_->reset(std::move(config));
    mobile_->reset();
    video_->reset();
    announce();
}

// Only how the stand-ins behave: the identifiers have no business in every run's log.
void AdNetworks::announce() {
    const AdConfig& c = core_->config;
    core_->log.infof("ads: stand-in ad networks (channel {}, load delay {} s, fill rate {}, seed {})",
                     channelNameText(c.channelName), c.loadDelaySeconds, c.fillRate, c.seed);
}

void AdNetworks::setTime(double unscaledNow, std::uint64_t frame) {
    core_->now = unscaledNow;
    core_->frame = frame;
}

std::size_t AdNetworks::pump(double unscaledNow, std::uint64_t frame) {
    if (core_->delivering()) {
        core_->log.error("ads: pump called from inside an ad event handler; ignored");
        return 0;
    }
    setTime(unscaledNow, frame);
    // The clock must be set by now: an ad shown at frame 10 with a limit of 120 closes from frame
    // 130 on. Closing before delivering lets an event the close posts, due at this same time, go
    // out in this pump.
    core_->closeIfDue();
    return core_->deliverDue();
}

std::vector<AdCall> AdNetworks::takeCalls() { return core_->calls.take(); }

std::uint64_t AdNetworks::droppedCalls() const { return core_->calls.dropped(); }

const std::optional<FullScreenAd>& AdNetworks::fullScreenAd() const { return core_->fullScreen(); }

bool AdNetworks::closeFullScreenAd(bool completed) {
    if (!core_->fullScreenBusy()) return false;
    // Recorded before the close runs, so the log shows the player's action ahead of any call the
    // close leads to.
    core_->record("player", "close", completed ? "" : "early");
    return core_->closeFullScreen(completed);
}

void AdNetworks::setCloseAfterFrames(std::uint32_t frames) { core_->closeAfterFrames = frames; }

Rect AdNetworks::closeButton() const { return fullScreenCloseButton(mobile_->screen()); }

bool AdNetworks::press(float x, float y) {
    if (core_->fullScreenBusy()) {
        if (closeButton().contains(x, y)) {
            core_->record("player", "close", fmt::format("x={} y={}", x, y));
            core_->closeFullScreen(true);
        }
        return true;
    }
    return mobile_->press(x, y);
}

}  // namespace ads
