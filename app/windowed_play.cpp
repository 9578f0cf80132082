#include "app/windowed_play.hpp"

#include "game/level/game_play.hpp"
#include "game/state/cross_scene.hpp"
#include "packages/ads/ads_system.hpp"

namespace hr {

namespace {

GamePlay* findGamePlay(eng::Scene& s) {
    GamePlay* found = nullptr;
    s.forEachObject([&](eng::GameObject& o) {
        if (found == nullptr && o.activeInHierarchy())
            if (auto* g = o.getComponent<GamePlay>(); g != nullptr && g->isActiveAndEnabled()) found = g;
    });
    return found;
}

}  // namespace

eng::AppConfig windowedConfig() {
    eng::AppConfig c;
    c.maxFrameDelta = 0.1;
    c.loadFrames = 2;
    c.loadFrameDelta = 1.0 / 60.0;
    return c;
}

bool pauseForFocusLoss(eng::Application& app) {
    if (!app.hasActiveScene() || app.activeSceneIndex() != scenes::GameplayScene || app.timeScale() <= 0) return false;
    if (auto* ads = app.system<ads::AdsSystem>(); ads != nullptr && ads->fullScreenUp()) return false;
    GamePlay* gp = findGamePlay(app.activeScene());
    if (gp == nullptr) return false;
    // The pause button itself must be one a pointer could press now, so covered controls stay covered.
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return false;
    bool reachable = false;
    app.activeScene().forEachObject([&](eng::GameObject& o) {
        if (reachable || !o.activeInHierarchy()) return;
        auto* b = o.getComponent<eng::Button>();
        if (b == nullptr || b->binding != "GamePlay.Pause" || !b->interactable || !b->isActiveAndEnabled()) return;
        const auto* r = o.getComponent<eng::UiRect>();
        reachable = r != nullptr && ui->hitTest(app, r->screenRect().center()).button == b;
    });
    if (!reachable) return false;
    // The pause's last step asks for an interstitial; a focus loss is no press of the button, so for this
    // one call the step does nothing. The game's wiring is put back whatever the call does.
    auto request = std::move(gp->requestInterstitial);
    gp->requestInterstitial = [] {};
    const bool ok = app.guard(gp, "focus lost", [gp] { gp->Pause(); });
    gp->requestInterstitial = std::move(request);
    return ok && app.timeScale() == 0;
}

}  // namespace hr
