#include "content/splash_scene.hpp"

#include "content/ui/widgets.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/ads/ads_vista.hpp"
#include "game/ads/banner_ads.hpp"
#include "game/frontend/ads_script.hpp"
#include "game/frontend/loading1.hpp"

namespace content {

namespace {

using ui::Box;

void addTitle(eng::GameObject& canvas) {
    ui::image(canvas, "Background", "", Box::fill(), ui::palette::backdrop);
    ui::text(canvas, "Title", "Haulroad", Box::centred(640, 250, 900, 130), 112, eng::TextAlign::Center,
             ui::palette::accent, true);
    ui::text(canvas, "Tagline", "Cargo truck driving", Box::centred(640, 335, 900, 48), 30, eng::TextAlign::Center,
             ui::palette::textDim);
}

void addLoading(eng::GameObject& canvas) {
    eng::GameObject& screen = ui::group(canvas, "Loading", Box::fill());
    auto& loading = screen.addComponent<Loading1>();
    loading.img = &ui::image(screen, "Spinner", "ui.spinner", Box::centred(640, 445, 72, 72), ui::palette::accent);
    loading.loadImg = &ui::fillBar(screen, "Bar", Box::centred(640, 530, 560, 28));
    loading.myText = &ui::text(screen, "Percent", "00%", Box::centred(640, 580, 300, 44), 32, eng::TextAlign::Center,
                               ui::palette::text, true);
}

// The manager keeps its object alive and registers itself; the one in a later load of this scene removes
// itself at once. The second network's component rides on the same object, so it starts once a run.
void addAdManager(eng::Scene& s) {
    eng::GameObject& o = s.create("AdManager1");
    auto& manager = o.addComponent<AdManager1>();
    manager.isOnTop = false;  // the top of the screen holds the HUD's countdown and counters
    manager.isDebug = false;
    o.addComponent<ads_vista>();
}

}  // namespace

void buildSplashScene(eng::Scene& s) {
    eng::GameObject& canvas = ui::canvas(s, "Canvas");
    canvas.addComponent<BannerAds>();
    addTitle(canvas);
    addLoading(canvas);
    s.create("SplashTimer").addComponent<AdsScript>();
    addAdManager(s);
}

}  // namespace content
