#include "game/ads/ad_manager1.hpp"

#include "engine/platform/services.hpp"

using ads::mobile::AdEvent;
using ads::mobile::AdEventKind;
using ads::mobile::AdPosition;
using ads::mobile::AdRequest;
using ads::mobile::AdSize;

ads::mobile::RewardBasedVideoAd AdManager1::rewardBasedVideo;
ads::mobile::BannerView AdManager1::bannerView;
ads::mobile::InterstitialAd AdManager1::interstitial;

// The handles belong to the run's networks: a new run starts with none (AdManager1::instance is reset with
// the other cross-scene statics).
eng::StaticReset AdManager1::resetHandles{[] {
    rewardBasedVideo = {};
    bannerView = {};
    interstitial = {};
}};

namespace {
AdRequest plainRequest() {
    return AdRequest::Builder().build();
}
}  // namespace

AdManager1::AdManager1() {
    // Created while a scene is built: the scene's own settings, written after this, take the place of these.
    if (!eng::Application::exists()) return;
    const ads::AdConfig& c = ads::adsSystem().config();
    channelName = c.channelName;
    bannerAdId = c.bannerAdId;
    interstitialAdId = c.interstitialAdId;
    rewardVideoAdId = c.rewardVideoAdId;
}

ads::mobile::MobileAds& AdManager1::mobile() {
    return ads::adsSystem().mobile();
}

ads::mobile::AdEventHandler AdManager1::handler(void (AdManager1::*member)(const AdEvent&)) {
    return [self = eng::Ref<AdManager1>(this), member](const AdEvent& e) {
        if (AdManager1* m = self.get()) (m->*member)(e);
    };
}

// ---- lifecycle ----

void AdManager1::awake() {
    if (instance.get() != nullptr) {
        // One manager per run: the registered one keeps its banner and its loaded ads.
        gameObject().destroy();
        return;
    }
    app().dontDestroyOnLoad(gameObject());
    instance = this;
}

void AdManager1::onEnable() {
    switch (channelName) {
        case ChannelName::Lumenfold:
        case ChannelName::GrayRiverPlay:
        case ChannelName::Quillmont:
            AllCommonUrl = "";
            break;
    }
}

void AdManager1::start() {
    gameObject().setName("AdManager1");
    loadRewardVideo();
    loadInterstitial();
    showBannerAd();
    mobile().subscribe(rewardBasedVideo, AdEventKind::Rewarded, handler(&AdManager1::onRewardedVideoEvent));
    mobile().subscribe(rewardBasedVideo, AdEventKind::Closed, handler(&AdManager1::onadclosed));
}

void AdManager1::onGUI() {
    if (!isDebug) return;
    eng::UiSystem& ui = eng::ui();
    // Every button is drawn on every pass, whichever was pressed.
    const bool loadFull = ui.guiButton(kLoadFullRect, "Load Full");
    const bool loadVideo = ui.guiButton(kLoadVideoRect, "Load Video");
    const bool showBanner = ui.guiButton(kShowBannerRect, "Show Banner");
    const bool showFull = ui.guiButton(kShowFullRect, "Show Full");
    const bool showVideo = ui.guiButton(kShowVideoRect, "Show Video");
    const bool hideBanner = ui.guiButton(kHideBannerRect, "Hide Banner");
    if (loadFull) loadInterstitial();
    if (loadVideo) loadRewardVideo();
    if (showBanner) showBannerAd();
    if (showFull) showInterstitial();
    if (showVideo) showRewardVideo();
    if (hideBanner) hideBannerAd();
}

// ---- the banner ----

void AdManager1::showBannerAd() {
    ads::mobile::MobileAds& m = mobile();
    bannerView =
        m.createBannerView(bannerAdId, AdSize::Banner, isOnTop ? AdPosition::Top : AdPosition::Bottom);
    const AdRequest request = plainRequest();
    m.loadAd(bannerView, request);
}

void AdManager1::hideBannerAd() {
    if (bannerView.empty()) return;
    mobile().hide(bannerView);
}

// ---- interstitials ----

void AdManager1::loadInterstitial() {
    ads::mobile::MobileAds& m = mobile();
    interstitial = m.createInterstitial(interstitialAdId);
    const AdRequest request = plainRequest();
    m.loadAd(interstitial, request);
    m.subscribe(interstitial, AdEventKind::Opening, handler(&AdManager1::onInterstitialEvent));
    m.subscribe(interstitial, AdEventKind::Closed, handler(&AdManager1::onInterstitialCloseEvent));
}

void AdManager1::showInterstitial() {
    ads::mobile::MobileAds& m = mobile();
    // None created yet: nothing to ask, so this call is the one that starts the first load.
    if (!interstitial.empty() && m.isLoaded(interstitial)) {
        m.show(interstitial);
        return;
    }
    loadInterstitial();
}

// ---- the rewarded video ----

void AdManager1::loadRewardVideo() {
    ads::mobile::MobileAds& m = mobile();
    rewardBasedVideo = m.rewardBasedVideo();
    const AdRequest request = plainRequest();
    m.loadAd(rewardBasedVideo, request, rewardVideoAdId);
}

void AdManager1::showRewardVideo() {
    ads::mobile::MobileAds& m = mobile();
    if (!rewardBasedVideo.empty() && m.isLoaded(rewardBasedVideo)) {
        m.show(rewardBasedVideo);
        return;
    }
    loadRewardVideo();
}

// ---- the rest ----

bool AdManager1::isWifi_OR_Data_Availble() {
    return eng::platform().internetReachable();
}

eng::Routine AdManager1::OpenMenuScene(float waitTime, bool IsFromXml) {
    auto wait = eng::waitSeconds(waitTime);
    co_await wait;
    if (IsMenuLoaded) co_return;
    app().log().info(std::string("-------- CallToOpenMenuScene IsFromXml=") + (IsFromXml ? "True" : "False"));
    cancelInvoke("OpenMenuScene");
    IsMenuLoaded = true;
}

void AdManager1::showBiGPromot() {}
void AdManager1::showadPromo() {}

void AdManager1::onInterstitialEvent(const AdEvent&) {
    app().log().info("OnAdLoaded event received.");
}
// The same words as on opening.
void AdManager1::onInterstitialCloseEvent(const AdEvent&) {
    app().log().info("OnAdLoaded event received.");
}
// A finished rewarded video grants nothing.
void AdManager1::onRewardedVideoEvent(const AdEvent&) {}
// Nothing asks for the next video: the next show that finds none loaded does.
void AdManager1::onadclosed(const AdEvent&) {}
