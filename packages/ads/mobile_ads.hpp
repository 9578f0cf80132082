#pragma once
// The primary mobile ad network, as the game's ad manager uses it: banner views, interstitials, the rewarded
// video (one object per run) and the request builder. A stand-in that behaves like the real network:
//
// - A load answers after the configured delay in real (unscaled) time, so it goes on while the game is paused;
//   it is filled or not by a seeded draw against the fill rate, and an empty ad unit identifier never fills.
// - Events are never raised inside the call that caused them. They are queued and handed to the subscribed
//   handlers when the host pumps the networks (AdNetworks::pump), on the main thread, in the order they
//   happened. State changes that are the network's answer (loaded, failed) happen at that moment too; state
//   changes that a call makes (shown, hidden) happen in the call.
// - An interstitial is good for one show: once shown it is no longer loaded and cannot be loaded again.
// - A banner view is on screen from its creation, at its position, until hidden or destroyed; it has no ad in
//   it until a load is filled. Loading is what the game does to put a banner up; there is no separate show.
//
// Objects are reached through handles. A default handle is empty; a handle whose object was destroyed, or
// that comes from an earlier run, is stale. A call through an empty or stale handle does nothing but write an
// error line to the log (queries answer false, subscriptions 0); it is still recorded in the call log.
//
// Events by object:
//   banner view     Loaded, FailedToLoad, Clicked
//   interstitial    Loaded, FailedToLoad, Opening, Closed
//   rewarded video  Loaded, FailedToLoad, Opening, Started, Rewarded (with the reward), Closed
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages/ads/ad_request.hpp"
#include "packages/ads/geometry.hpp"

namespace ads {
class AdNetworks;
namespace detail {
class Core;
}
}  // namespace ads

namespace ads::mobile {

enum class AdPosition : std::uint8_t { Top, Bottom };

struct AdSize {
    int width = 0;
    int height = 0;

    static const AdSize Banner;  // the standard banner, 320 x 50
    friend bool operator==(const AdSize&, const AdSize&) = default;
};
inline constexpr AdSize AdSize::Banner{320, 50};

template <class Tag>
class Handle {
public:
    Handle() = default;
    bool empty() const { return serial_ == 0; }
    explicit operator bool() const { return serial_ != 0; }
    // 1 for the first object of its kind in a run; 0 when empty.
    std::uint32_t serial() const { return serial_; }
    friend bool operator==(const Handle&, const Handle&) = default;

private:
    friend class MobileAds;
    Handle(std::uint32_t epoch, std::uint32_t serial) : epoch_(epoch), serial_(serial) {}
    std::uint32_t epoch_ = 0;
    std::uint32_t serial_ = 0;
};

using BannerView = Handle<struct BannerViewTag>;
using InterstitialAd = Handle<struct InterstitialAdTag>;
using RewardBasedVideoAd = Handle<struct RewardBasedVideoAdTag>;

enum class AdEventKind : std::uint8_t { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, Clicked };
std::string_view eventName(AdEventKind kind);

struct Reward {
    double amount = 0.0;
    std::string type;
    friend bool operator==(const Reward&, const Reward&) = default;
};

struct AdEvent {
    AdEventKind kind = AdEventKind::Loaded;
    std::string source;  // "banner#1", "interstitial#3", "rewardedVideo"
    std::string error;   // FailedToLoad: why ("no fill", "invalid request: empty ad unit id", ...)
    Reward reward;       // Rewarded: what was earned
};
using AdEventHandler = std::function<void(const AdEvent&)>;
using SubscriptionId = std::uint64_t;  // 0: not subscribed

// What a window draws for a banner view and what the UI routes presses to; read without being recorded.
struct BannerState {
    BannerView handle;
    std::string name;  // "banner#1"
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    Rect rect;             // in the reference screen, centred across it at the top or bottom edge
    bool shown = true;     // created and not hidden: on screen, taking the presses inside rect
    bool loading = false;  // a load is under way
    bool loaded = false;   // a load was filled: there is an ad to draw
};

// The reward of a rewarded video that plays to its end.
inline const Reward kTestReward{1.0, "test-reward"};

class MobileAds {
public:
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    // The whole screen in reference pixels (the window's shape, as the UI lays itself out): banners keep
    // to its top or bottom edge, centred across it.
    void setScreen(const Rect& r) { screen_ = r; }
    const Rect& screen() const { return screen_; }

    // Banner views.
    BannerView createBannerView(std::string adUnitId, AdSize size, AdPosition position);
    void loadAd(BannerView view, const AdRequest& request);
    void show(BannerView view);
    void hide(BannerView view);
    void destroy(BannerView view);

    // Interstitials.
    InterstitialAd createInterstitial(std::string adUnitId);
    void loadAd(InterstitialAd ad, const AdRequest& request);
    bool isLoaded(InterstitialAd ad);
    void show(InterstitialAd ad);
    void destroy(InterstitialAd ad);

    // The rewarded video: the same object every time within a run. Showing it with none loaded starts a load
    // (with the last ad unit and request it was loaded with, else the configured unit and a plain request).
    RewardBasedVideoAd rewardBasedVideo();
    void loadAd(RewardBasedVideoAd video, const AdRequest& request, std::string adUnitId);
    bool isLoaded(RewardBasedVideoAd video);
    void show(RewardBasedVideoAd video);

    // Handlers run inside AdNetworks::pump. A handler may call anything here, unsubscribe itself, or reset the
    // networks. Subscribing to an event the object never raises is refused (0, and a log line). Destroying an
    // object ends its subscriptions.
    SubscriptionId subscribe(BannerView view, AdEventKind kind, AdEventHandler handler);
    SubscriptionId subscribe(InterstitialAd ad, AdEventKind kind, AdEventHandler handler);
    SubscriptionId subscribe(RewardBasedVideoAd video, AdEventKind kind, AdEventHandler handler);
    void unsubscribe(SubscriptionId id);

    // For the host, not recorded: the banner views that exist, oldest first (the newest draws on top).
    std::vector<BannerState> banners() const;
    std::optional<BannerState> bannerState(BannerView view) const;

private:
    friend class ads::AdNetworks;
    enum class Kind : std::uint8_t { Banner, Interstitial, Rewarded };

    struct Banner {
        bool alive = true;
        std::string unit;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        bool visible = true;
        bool loading = false;
        bool loaded = false;
    };
    struct Interstitial {
        bool alive = true;
        std::string unit;
        bool loading = false;
        bool loaded = false;
        bool used = false;  // shown once: never loads again
        bool showing = false;
    };
    struct Rewarded {
        std::optional<std::string> unit;
        std::optional<AdRequest> request;
        bool loading = false;
        bool loaded = false;
        bool showing = false;
    };
    struct Subscription {
        SubscriptionId id;
        Kind kind;
        std::uint32_t serial;
        AdEventKind event;
        AdEventHandler handler;
    };

    explicit MobileAds(detail::Core& core);
    void reset();
    static std::string_view kindName(Kind kind);
    static bool raises(Kind kind, AdEventKind event);
    // A press at x, y that is on a banner view: recorded, Clicked when it holds an ad. False when no banner
    // view on screen is there.
    bool press(float x, float y);

    Banner* find(BannerView view, std::string_view operation);
    Interstitial* find(InterstitialAd ad, std::string_view operation);
    Rewarded* find(RewardBasedVideoAd video, std::string_view operation);
    const Banner* peek(BannerView view) const;
    Interstitial* peekInterstitial(std::uint32_t epoch, std::uint32_t serial);

    void startRewardedLoad(const AdRequest& request, std::string unit);
    SubscriptionId addSubscription(Kind kind, std::uint32_t serial, std::string object, AdEventKind event,
                                   AdEventHandler handler);
    void dropSubscriptions(Kind kind, std::uint32_t serial);
    // Hands an event to the handlers subscribed now; runs inside the pump.
    void emit(Kind kind, std::uint32_t serial, AdEvent event);
    // Queues an event for the next pump, unless the object is gone by then.
    void post(Kind kind, std::uint32_t serial, AdEvent event);
    bool alive(Kind kind, std::uint32_t epoch, std::uint32_t serial) const;
    BannerState stateOf(std::uint32_t serial, const Banner& banner) const;

    detail::Core& core_;
    Rect screen_{0, 0, kScreenWidth, kScreenHeight};
    std::vector<Banner> banners_;              // by serial - 1
    std::vector<Interstitial> interstitials_;  // by serial - 1
    Rewarded rewarded_;
    std::vector<Subscription> subscriptions_;
    SubscriptionId nextSubscription_ = 1;
};

}  // namespace ads::mobile
