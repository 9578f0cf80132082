/*
 * Ties the ad networks to the frame loop. Presses reach them through the UI's blocker, frameBegin
 * hands over screen and clock and captures input under a full-screen ad, afterGui pumps, and
 * frameEnd ends the capture. The free functions at the end find the run's system or add one.
 */
#include "packages/ads/ads_system.hpp"

#include "engine/ui/ui.hpp"

namespace ads {

AdsSystem::AdsSystem(eng::Application& app, AdConfig config) : networks_(std::move(config), app.log()) {
    installBlocker(app);
}

void AdsSystem::installBlocker(eng::Application& app) {
    // Once is enough: the blocker reaches networks_ through this, and a reset of the networks
    // leaves that object in place.
    if (blockerInstalled_) return;
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return;  // not yet: the next frame begin tries again
    // The networks record the press and, for a full-screen ad, close it when it hits the close button.
    ui->setBlocker([this](eng::Vec2 p) { return networks_.press(p.x, p.y); });
    blockerInstalled_ = true;
}

void AdsSystem::frameBegin(eng::Application& app) {
    installBlocker(app);
    if (const eng::UiSystem* ui = app.system<eng::UiSystem>()) {
        const eng::Rect& s = ui->screen();
        networks_.mobile().setScreen({s.x, s.y, s.w, s.h});
    }
    networks_.setTime(app.time().unscaledTime, app.time().frameCount);
    // Decided once per frame: an ad opened later in this frame captures input from the next
    // frameBegin, and one closed in afterGui leaves the capture on until frameEnd.
    if (fullScreenUp()) {
        ++heldBackFrames_;
        if (eng::UiSystem* ui = app.system<eng::UiSystem>()) ui->cancelPress();
        if (eng::InputSystem* in = app.system<eng::InputSystem>()) in->setCaptured(true);
    }
}

void AdsSystem::afterGui(eng::Application& app) {
    networks_.pump(app.time().unscaledTime, app.time().frameCount);
}

void AdsSystem::frameEnd(eng::Application& app) {
    if (eng::InputSystem* in = app.system<eng::InputSystem>()) in->setCaptured(false);
}

AdsSystem& installAdsSystem(eng::Application& app, AdConfig config) {
    if (AdsSystem* s = app.system<AdsSystem>()) {
        s->networks().reset(std::move(config));
        return *s;
    }
    return app.addSystem<AdsSystem>(app, std::move(config));
}

AdsSystem& adsSystem() {
    eng::Application& app = eng::Application::current();
    if (AdsSystem* s = app.system<AdsSystem>()) return *s;
    // A later installAdsSystem finds the system added here and resets its networks with the given
    // configuration.
    app.log().info("ads: this run was given no ad settings; the test configuration serves");
    return app.addSystem<AdsSystem>(app, AdConfig{});
}

}  // namespace ads
