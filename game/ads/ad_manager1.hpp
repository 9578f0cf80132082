#pragma once
// The one long-lived ad manager: the banner, the interstitials and the rewarded video of the primary ad
// network. The first manager created keeps its object alive across scene loads and registers itself as
// AdManager1::instance; a manager created while one is registered destroys its own object at once, inside
// its creation step, so it makes no ad call and never enables, starts or draws. At start-up it loads a
// rewarded video and an interstitial and puts the banner up; from then on the game asks it for
// interstitials (the pause and the result panels). Ad events reach its handlers on the main thread, after
// the GUI pass, and change no game state.
//
// The ad unit identifiers and the channel start from the run's ad settings (the configuration file), so no
// identifier is written into the game; a scene may still set its own.
#include <string>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"
#include "packages/ads/ads_system.hpp"

class AdManager1 : public eng::Component, public AdManager1Statics {
  public:
    using ChannelName = ads::ChannelName;  // Lumenfold 0, GrayRiverPlay 1, Quillmont 2

    // The test panel's buttons, in the order they are drawn: screen pixels from the top-left corner.
    static constexpr eng::Rect kLoadFullRect{20, 0, 100, 60};
    static constexpr eng::Rect kLoadVideoRect{20, 80, 100, 60};
    static constexpr eng::Rect kShowBannerRect{20, 160, 100, 60};
    static constexpr eng::Rect kShowFullRect{200, 0, 100, 60};
    static constexpr eng::Rect kShowVideoRect{200, 80, 100, 60};
    static constexpr eng::Rect kHideBannerRect{200, 160, 100, 60};

    // Settings, set on the object in the scene. The identifiers and the channel default to the run's ad
    // settings when the component is created.
    std::string AllCommonUrl;  // emptied whenever the manager is enabled
    ChannelName channelName = ChannelName::Lumenfold;
    std::string bannerAdId;
    std::string interstitialAdId;
    std::string rewardVideoAdId;
    bool isDebug = false;  // draws the six test buttons on every GUI pass
    bool isOnTop = false;  // the banner at the top of the screen, else at the bottom

    // Set by the first OpenMenuScene routine that completes.
    bool IsMenuLoaded = false;

    // The network's one rewarded-video object, fetched again on every rewarded-video load.
    static ads::mobile::RewardBasedVideoAd rewardBasedVideo;

    AdManager1();

    // Creates a banner view (standard size, top or bottom) and loads it, which is what puts it up.
    void showBannerAd();
    // Hides the most recent banner view; nothing when none was ever created.
    void hideBannerAd();
    // Creates a fresh interstitial, loads it and subscribes the opening and closed handlers to it.
    void loadInterstitial();
    // Shows the interstitial when it is loaded; otherwise starts a load and shows nothing now.
    void showInterstitial();
    // Fetches the rewarded video and loads it with the rewarded-video unit.
    void loadRewardVideo();
    // Shows the rewarded video when it is loaded; otherwise starts a load and shows nothing now.
    void showRewardVideo();
    // The network is reachable through a carrier's data network or a local network.
    bool isWifi_OR_Data_Availble();
    // For the caller to start on the manager: after waitTime seconds of game time, the first such routine
    // to finish logs, cancels the delayed call "OpenMenuScene" and sets IsMenuLoaded; it loads no scene.
    eng::Routine OpenMenuScene(float waitTime, bool IsFromXml);
    // Promotions with nothing behind them.
    void showBiGPromot();
    void showadPromo();

    // Ad event handlers. They write a log line or nothing, and grant nothing.
    void onInterstitialEvent(const ads::mobile::AdEvent& args);
    void onInterstitialCloseEvent(const ads::mobile::AdEvent& args);
    void onRewardedVideoEvent(const ads::mobile::AdEvent& args);
    void onadclosed(const ads::mobile::AdEvent& args);

    void awake() override;
    void onEnable() override;
    void start() override;
    void onGUI() override;

  private:
    static ads::mobile::BannerView bannerView;        // the most recent banner view
    static ads::mobile::InterstitialAd interstitial;  // the most recent interstitial
    static eng::StaticReset resetHandles;

    // A handler that reaches this manager only while it is alive: the networks outlive scene objects.
    ads::mobile::AdEventHandler handler(void (AdManager1::*member)(const ads::mobile::AdEvent&));
    static ads::mobile::MobileAds& mobile();
};
