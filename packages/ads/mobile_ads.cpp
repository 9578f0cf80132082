// The primary network's objects: made, reset with a new run, and found again through their handles.
#include "packages/ads/mobile_ads.hpp"

#include "packages/ads/core.hpp"
#include "packages/ads/mobile_labels.hpp"

namespace ads::mobile {

using detail::label;

// Turns handles into stored objects and empties that storage for a new run. A banner or
// interstitial handle resolves only while its epoch equals the core's and its serial, counted from
// 1, points at a slot still marked alive. The find overloads write an error line when that fails;
// the peek functions and alive answer silently, so callers can test a handle first.
MobileAds::MobileAds(detail::Core& core) : core_(core) {}

// Serials start again at 1 once the vectors are empty, so only a changed core epoch tells old
// handles from new ones; this function does not change it.
void MobileAds::reset() {
    banners_.clear();
    interstitials_.clear();
    rewarded_ = Rewarded{};
    subscriptions_.clear();
    nextSubscription_ = 1;
}

// The result points into a vector: a later createBannerView may move the object, so don't keep the
// pointer across calls that can run handlers.
MobileAds::Banner* MobileAds::find(BannerView view, std::string_view operation) {
    Banner* b = nullptr;
    if (!view.empty() && view.epoch_ == core_.epoch && view.serial_ <= banners_.size() &&
        banners_[view.serial_ - 1].alive)
        b = &banners_[view.serial_ - 1];
    if (b == nullptr)
        core_.log.errorf("ads: {} {}: {} handle, nothing done", label("banner", view, false), operation,
                         view.empty() ? "empty" : "stale");
    return b;
}

MobileAds::Interstitial* MobileAds::find(InterstitialAd ad, std::string_view operation) {
    Interstitial* i = ad.empty() ? nullptr : peekInterstitial(ad.epoch_, ad.serial_);
    if (i == nullptr)
        core_.log.errorf("ads: {} {}: {} handle, nothing done", label("interstitial", ad, false), operation,
                         ad.empty() ? "empty" : "stale");
    return i;
}

// The single rewarded object exists for the whole run, so the epoch alone decides and the serial
// is not compared.
MobileAds::Rewarded* MobileAds::find(RewardBasedVideoAd video, std::string_view operation) {
    if (!video.empty() && video.epoch_ == core_.epoch) return &rewarded_;
    core_.log.errorf("ads: {} {}: {} handle, nothing done", label("rewardedVideo", video, false), operation,
                     video.empty() ? "empty" : "stale");
    return nullptr;
}

const MobileAds::Banner* MobileAds::peek(BannerView view) const {
    if (view.empty() || view.epoch_ != core_.epoch || view.serial_ > banners_.size()) return nullptr;
    const Banner& b = banners_[view.serial_ - 1];
    return b.alive ? &b : nullptr;
}

MobileAds::Interstitial* MobileAds::peekInterstitial(std::uint32_t epoch, std::uint32_t serial) {
    if (serial == 0 || epoch != core_.epoch || serial > interstitials_.size()) return nullptr;
    Interstitial& i = interstitials_[serial - 1];
    return i.alive ? &i : nullptr;
}

bool MobileAds::alive(Kind kind, std::uint32_t epoch, std::uint32_t serial) const {
    if (epoch != core_.epoch || serial == 0) return false;
    switch (kind) {
        case Kind::Banner: return serial <= banners_.size() && banners_[serial - 1].alive;
        case Kind::Interstitial: return serial <= interstitials_.size() && interstitials_[serial - 1].alive;
        case Kind::Rewarded: return true;
    }
    return false;
}

}  // namespace ads::mobile
