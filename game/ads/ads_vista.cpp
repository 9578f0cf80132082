#include "game/ads/ads_vista.hpp"

#include "packages/ads/ads_system.hpp"

ads_vista::ads_vista() {
    // Created while a scene is built: the scene's own settings, written after this, take the place of these.
    if (!eng::Application::exists()) return;
    const ads::AdConfig& c = ads::adsSystem().config();
    idgame = c.videoGameId;
    PlacementId = c.videoPlacementId;
}

void ads_vista::start() {
    ads::adsSystem().video().initialize(idgame, testMode);
}

void ads_vista::DisplayInterstitial() {
    ads::video::VideoAds& video = ads::adsSystem().video();
    if (video.isReady(PlacementId)) {
        video.show(PlacementId);
        return;
    }
    app().log().info("Interstitial ad not ready at the moment! Please try again later!");
}
