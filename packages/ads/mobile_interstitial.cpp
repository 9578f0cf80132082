// Interstitials: loaded once, shown once over everything, closed by the player.
#include <fmt/format.h>

#include "packages/ads/core.hpp"
#include "packages/ads/mobile_ads.hpp"
#include "packages/ads/mobile_labels.hpp"

namespace ads::mobile {

using ads::detail::quoteText;
using detail::label;

// Takes an interstitial through its single life: created, loaded, shown, closed. The flags
// loading, loaded, showing and used carry that state, and show turns loaded into used and showing.
// Load answers and the close arrive in callbacks that look the object up again by epoch and
// serial, since it may be destroyed meanwhile. Events caused directly by a call are posted, while
// the load answer is emitted from its scheduled callback.
InterstitialAd MobileAds::createInterstitial(std::string adUnitId) {
    Interstitial ad;
    ad.unit = std::move(adUnitId);
    interstitials_.push_back(std::move(ad));
    const InterstitialAd handle(core_.epoch, static_cast<std::uint32_t>(interstitials_.size()));
    core_.record("mobile", "createInterstitial", "unit=" + quoteText(interstitials_.back().unit),
                 fmt::format("interstitial#{}", handle.serial()));
    return handle;
}

void MobileAds::loadAd(InterstitialAd handle, const AdRequest& request) {
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "loadAd", "request=" + request.describe());
    Interstitial* ad = find(handle, "loadAd");
    if (ad == nullptr) return;
    const std::uint32_t serial = handle.serial();
    // Tested before the loaded flag, because show clears loaded and only used remembers that the
    // ad was spent.
    if (ad->used) {
        // One interstitial, one show: the network answers a second load with a failure.
        const std::string why = "this interstitial was already shown; create a new one";
        core_.log.infof("ads: mobile.interstitial#{} failed to load: {}", serial, why);
        post(Kind::Interstitial, serial, AdEvent{AdEventKind::FailedToLoad, {}, why, {}});
        return;
    }
    // A repeated load leaves the state alone and raises no event, so a caller waiting for Loaded
    // gets it only from the first load.
    if (ad->loading || ad->loaded) {
        core_.log.infof("ads: mobile.interstitial#{} loadAd: {}", serial,
                        ad->loading ? "a load is already under way" : "an ad is already loaded");
        return;
    }
    ad->loading = true;
    std::string failure;
    // An empty unit fails without making a fill draw.
    if (ad->unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    const std::uint32_t epoch = core_.epoch;
    core_.schedule(core_.loadDueTime(), [this, epoch, serial, failure] {
        Interstitial* i = peekInterstitial(epoch, serial);
        // An answer is applied only while a load is pending, so it cannot change an ad that is not
        // waiting for one.
        if (i == nullptr || !i->loading) return;
        i->loading = false;
        i->loaded = failure.empty();
        if (!failure.empty()) core_.log.infof("ads: mobile.interstitial#{} failed to load: {}", serial, failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        emit(Kind::Interstitial, serial, std::move(event));
    });
}

bool MobileAds::isLoaded(InterstitialAd handle) {
    Interstitial* ad = handle.empty() ? nullptr : peekInterstitial(handle.epoch_, handle.serial_);
    const bool loaded = ad != nullptr && ad->loaded;
    core_.record(label("interstitial", handle, ad != nullptr), "isLoaded", {}, loaded ? "true" : "false");
    // The answer is already recorded; this lookup serves only to write the error line for an empty
    // or stale handle.
    if (ad == nullptr) find(handle, "isLoaded");
    return loaded;
}

void MobileAds::show(InterstitialAd handle) {
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "show");
    Interstitial* ad = find(handle, "show");
    if (ad == nullptr) return;
    const std::uint32_t serial = handle.serial();
    // After a show, loaded is false and used is true, so a second show ends here with "already
    // shown once".
    if (!ad->loaded) {
        core_.log.infof("ads: mobile.interstitial#{} show: {}", serial,
                        ad->used      ? "already shown once"
                        : ad->loading ? "still loading"
                                      : "not loaded");
        return;
    }
    // This refusal comes before any flag changes, so the ad stays loaded and can be shown once the
    // screen is free.
    if (core_.fullScreenBusy()) {
        core_.log.infof("ads: mobile.interstitial#{} show: another full-screen ad is up", serial);
        return;
    }
    ad->loaded = false;
    ad->used = true;
    ad->showing = true;
    const std::uint32_t epoch = core_.epoch;
    // The ad is marked used and showing before it opens. The callback clears showing and posts
    // Closed; it ignores its bool argument, so both values are handled alike.
    core_.openFullScreen(FullScreenAd{fmt::format("mobile.interstitial#{}", serial), {}, core_.now, core_.frame},
                         [this, epoch, serial](bool) {
                             Interstitial* i = peekInterstitial(epoch, serial);
                             if (i == nullptr) return;
                             i->showing = false;
                             post(Kind::Interstitial, serial, AdEvent{AdEventKind::Closed, {}, {}, {}});
                         });
    // Posted, so handlers hear Opening from the pump and not inside show.
    post(Kind::Interstitial, serial, AdEvent{AdEventKind::Opening, {}, {}, {}});
}

void MobileAds::destroy(InterstitialAd handle) {
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "destroy");
    Interstitial* ad = find(handle, "destroy");
    if (ad == nullptr) return;
    // The flag must be read before the overwrite below clears it, or a destroyed ad would stay on
    // the screen.
    if (ad->showing) core_.dropFullScreen();
    *ad = Interstitial{};
    // A fresh Interstitial starts out alive, so this comes after the overwrite. From here
    // peekInterstitial returns null, which ends a pending load answer without an event, and posted
    // events are dropped.
    ad->alive = false;
    dropSubscriptions(Kind::Interstitial, handle.serial());
}

}  // namespace ads::mobile
