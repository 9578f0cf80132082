// The rewarded video: one object a run, loaded and shown again and again, rewarding a video watched to its end.
#include <fmt/format.h>

#include "packages/ads/core.hpp"
#include "packages/ads/mobile_ads.hpp"
#include "packages/ads/mobile_labels.hpp"

namespace ads::mobile {

using ads::detail::quoteText;
using detail::label;

// Each call hands out an equal handle: the current epoch and the fixed serial 1, the same 1 the
// events below are sent under. Once core_.epoch moves on, handles made earlier count as stale.
RewardBasedVideoAd MobileAds::rewardBasedVideo() {
    core_.record("mobile", "rewardBasedVideo", {}, "rewardedVideo");
    return RewardBasedVideoAd(core_.epoch, 1);
}

// Settles the outcome at once but delivers it at the load's due time. It checks no state itself,
// so callers must first rule out a load under way, a loaded video or a showing one.
void MobileAds::startRewardedLoad(const AdRequest& request, std::string unit) {
    rewarded_.loading = true;
    rewarded_.request = request;
    rewarded_.unit = unit;
    std::string failure;
    // An empty unit fails before the fill draw, so it uses up none of mobileDraws.
    if (unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    const std::uint32_t epoch = core_.epoch;
    core_.schedule(core_.loadDueTime(), [this, epoch, failure] {
        // A load scheduled in an earlier epoch must not touch the state of the present one.
        if (epoch != core_.epoch || !rewarded_.loading) return;
        rewarded_.loading = false;
        // The flags are settled before the event goes out, so a handler reacting to a failure
        // finds loading false and can load again.
        rewarded_.loaded = failure.empty();
        if (!failure.empty()) core_.log.infof("ads: mobile.rewardedVideo failed to load: {}", failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        emit(Kind::Rewarded, 1, std::move(event));
    });
}

void MobileAds::loadAd(RewardBasedVideoAd video, const AdRequest& request, std::string adUnitId) {
    // Worked out ahead of find so that a call on an empty or stale handle is still recorded, under
    // a label that says so.
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    core_.record(label("rewardedVideo", video, live), "loadAd",
                 fmt::format("request={} unit={}", request.describe(), quoteText(adUnitId)));
    Rewarded* r = find(video, "loadAd");
    if (r == nullptr) return;
    // showing needs its own test because show clears loaded as the video opens.
    if (r->loading || r->loaded || r->showing) {
        core_.log.infof("ads: mobile.rewardedVideo loadAd: {}",
                        r->showing   ? "a video is showing"
                        : r->loading ? "a load is already under way"
                                     : "an ad is already loaded");
        return;
    }
    startRewardedLoad(request, std::move(adUnitId));
}

bool MobileAds::isLoaded(RewardBasedVideoAd video) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    // A stale handle answers false even while the current epoch has a video loaded.
    const bool loaded = live && rewarded_.loaded;
    core_.record(label("rewardedVideo", video, live), "isLoaded", {}, loaded ? "true" : "false");
    if (!live) find(video, "isLoaded");
    return loaded;
}

void MobileAds::show(RewardBasedVideoAd video) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    core_.record(label("rewardedVideo", video, live), "show");
    Rewarded* r = find(video, "show");
    if (r == nullptr) return;
    if (r->showing) {
        core_.log.info("ads: mobile.rewardedVideo show: already showing");
        return;
    }
    if (!r->loaded) {
        if (r->loading) {
            core_.log.info("ads: mobile.rewardedVideo show: still loading");
            return;
        }
        // This only starts a load, with the last request and unit if there were any; the video
        // does not open when it arrives, so show must be called again.
        core_.log.info("ads: mobile.rewardedVideo show: none loaded, loading one");
        startRewardedLoad(r->request ? *r->request : AdRequest::Builder().build(),
                          r->unit ? *r->unit : core_.config.rewardVideoAdId);
        return;
    }
    // Tested before loaded is cleared, so a refused show keeps its video for a later try.
    if (core_.fullScreenBusy()) {
        core_.log.info("ads: mobile.rewardedVideo show: another full-screen ad is up");
        return;
    }
    // One load pays for one show.
    r->loaded = false;
    r->showing = true;
    const std::uint32_t epoch = core_.epoch;
    core_.openFullScreen(FullScreenAd{"mobile.rewardedVideo", {}, core_.now, core_.frame},
                         [this, epoch](bool completed) {
                             if (epoch != core_.epoch) return;
                             rewarded_.showing = false;
                             // A video watched to its end posts Rewarded, then Closed; one cut
                             // short posts Closed alone.
                             if (completed)
                                 post(Kind::Rewarded, 1, AdEvent{AdEventKind::Rewarded, {}, {}, kTestReward});
                             post(Kind::Rewarded, 1, AdEvent{AdEventKind::Closed, {}, {}, {}});
                         });
    post(Kind::Rewarded, 1, AdEvent{AdEventKind::Opening, {}, {}, {}});
    post(Kind::Rewarded, 1, AdEvent{AdEventKind::Started, {}, {}, {}});
}

}  // namespace ads::mobile
