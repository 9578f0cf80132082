// The primary network's events: who may subscribe to what, and handing each event to its handlers in the pump.
#include <algorithm>

#include <fmt/format.h>

#include "packages/ads/core.hpp"
#include "packages/ads/mobile_ads.hpp"
#include "packages/ads/mobile_labels.hpp"

namespace ads::mobile {

using detail::label;

// Stores subscriptions and delivers events to them. The subscribe overloads resolve the handle and
// pass on to addSubscription, which checks that the object can raise the event. Delivery goes
// through emit, which calls the matching handlers in the order they subscribed; post wraps emit in
// a queued task for code that runs inside a game call. Kind and serial together identify the
// object in both halves.
std::string_view eventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::Loaded: return "Loaded";
        case AdEventKind::FailedToLoad: return "FailedToLoad";
        case AdEventKind::Opening: return "Opening";
        case AdEventKind::Started: return "Started";
        case AdEventKind::Rewarded: return "Rewarded";
        case AdEventKind::Closed: return "Closed";
        case AdEventKind::Clicked: return "Clicked";
    }
    return "unknown";
}

std::string_view MobileAds::kindName(Kind kind) {
    switch (kind) {
        case Kind::Banner: return "banner";
        case Kind::Interstitial: return "interstitial";
        case Kind::Rewarded: return "rewardedVideo";
    }
    return "unknown";
}

// An event newly added to AdEventKind is accepted for the rewarded video by default, because that
// case excludes only Clicked; the other two list what they allow.
bool MobileAds::raises(Kind kind, AdEventKind e) {
    using K = AdEventKind;
    switch (kind) {
        case Kind::Banner: return e == K::Loaded || e == K::FailedToLoad || e == K::Clicked;
        case Kind::Interstitial: return e == K::Loaded || e == K::FailedToLoad || e == K::Opening || e == K::Closed;
        case Kind::Rewarded: return e != K::Clicked;
    }
    return false;
}

SubscriptionId MobileAds::addSubscription(Kind kind, std::uint32_t serial, std::string object, AdEventKind event,
                                          AdEventHandler handler) {
    // Recorded before the checks, so a refused subscription also appears in the call log.
    core_.record(object, "subscribe", std::string(eventName(event)));
    if (!raises(kind, event)) {
        core_.log.errorf("ads: {} subscribe: {} is not an event of this object", object, eventName(event));
        return 0;
    }
    if (!handler) {
        core_.log.errorf("ads: {} subscribe {}: no handler given", object, eventName(event));
        return 0;
    }
    // Ids count up from 1, which leaves 0 free to mean not subscribed. A refused call returns
    // earlier and uses no id.
    const SubscriptionId id = nextSubscription_++;
    subscriptions_.push_back(Subscription{id, kind, serial, event, std::move(handler)});
    return id;
}

SubscriptionId MobileAds::subscribe(BannerView view, AdEventKind kind, AdEventHandler handler) {
    const bool live = peek(view) != nullptr;
    if (!live) {
        core_.record(label("banner", view, false), "subscribe", std::string(eventName(kind)));
        // Called only for the error line it writes; the handle is already known to be dead, so the
        // result is dropped.
        find(view, "subscribe");
        return 0;
    }
    return addSubscription(Kind::Banner, view.serial(), label("banner", view, true), kind, std::move(handler));
}

SubscriptionId MobileAds::subscribe(InterstitialAd ad, AdEventKind kind, AdEventHandler handler) {
    const bool live = !ad.empty() && peekInterstitial(ad.epoch_, ad.serial_) != nullptr;
    if (!live) {
        core_.record(label("interstitial", ad, false), "subscribe", std::string(eventName(kind)));
        find(ad, "subscribe");
        return 0;
    }
    return addSubscription(Kind::Interstitial, ad.serial(), label("interstitial", ad, true), kind,
                           std::move(handler));
}

SubscriptionId MobileAds::subscribe(RewardBasedVideoAd video, AdEventKind kind, AdEventHandler handler) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    if (!live) {
        core_.record(label("rewardedVideo", video, false), "subscribe", std::string(eventName(kind)));
        find(video, "subscribe");
        return 0;
    }
    // The serial is fixed at 1, so events for the rewarded video must be emitted with serial 1 to
    // match these subscriptions.
    return addSubscription(Kind::Rewarded, 1, "mobile.rewardedVideo", kind, std::move(handler));
}

void MobileAds::unsubscribe(SubscriptionId id) {
    core_.record("mobile", "unsubscribe", fmt::format("id={}", id));
    // An id that is 0, unknown or already removed matches nothing, and the call has no effect
    // beyond its record.
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

// Both fields are compared because each kind counts its own serials: banner 2 and interstitial 2
// can exist together.
void MobileAds::dropSubscriptions(Kind kind, std::uint32_t serial) {
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.kind == kind && s.serial == serial; });
}

void MobileAds::emit(Kind kind, std::uint32_t serial, AdEvent event) {
    event.source = kind == Kind::Rewarded ? std::string("rewardedVideo") : fmt::format("{}#{}", kindName(kind), serial);
    // Handlers may subscribe, unsubscribe or reset while this runs: take the ids first, and look each one up
    // again just before calling it.
    std::vector<SubscriptionId> ids;
    // A handler subscribed during this delivery is not in the list, so it first hears the next
    // matching event.
    for (const Subscription& s : subscriptions_)
        if (s.kind == kind && s.serial == serial && s.event == event.kind) ids.push_back(s.id);
    const std::uint32_t epoch = core_.epoch;
    const std::string what = fmt::format("{} {}", event.source, eventName(event.kind));
    for (SubscriptionId id : ids) {
        // reset starts the ids at 1 again, so an old id could match a subscription of the new run.
        // A changed epoch therefore ends the delivery.
        if (epoch != core_.epoch) return;
        auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                               [id](const Subscription& s) { return s.id == id; });
        // An earlier handler in this same delivery removed this subscription, or destroyed the
        // object.
        if (it == subscriptions_.end()) continue;
        const AdEventHandler handler = it->handler;  // a copy: the handler may unsubscribe itself
        core_.guarded(what, [&] { handler(event); });
    }
}

void MobileAds::post(Kind kind, std::uint32_t serial, AdEvent event) {
    const std::uint32_t epoch = core_.epoch;
    // The object is checked when the task runs, not when it is queued, so destroying it in between
    // drops the event. The task is mutable so that it can move the event out, which makes it good
    // for one run.
    core_.post([this, kind, epoch, serial, event = std::move(event)]() mutable {
        if (alive(kind, epoch, serial)) emit(kind, serial, std::move(event));
    });
}

}  // namespace ads::mobile
