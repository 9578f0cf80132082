#include "packages/ads/ads_system.hpp"

#include <utility>

#include "engine/ui/ui.hpp"

namespace ads {

namespace {
// The tilt of a phone at rest, as the input starts: no steering from the accelerometer.
constexpr eng::Vec3 kAtRest{0, 0, -1};
}  // namespace

AdsSystem::AdsSystem(eng::Application& app, AdConfig config) : networks_(std::move(config), app.log()) {
    installBlocker(app);
}

void AdsSystem::installBlocker(eng::Application& app) {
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
    if (fullScreenUp()) holdBack(app);
}

void AdsSystem::afterGui(eng::Application& app) {
    networks_.pump(app.time().unscaledTime, app.time().frameCount);
}

void AdsSystem::frameEnd(eng::Application& app) {
    if (holding_) giveBack(app);
}

void AdsSystem::holdBack(eng::Application& app) {
    ++heldBackFrames_;
    if (eng::UiSystem* ui = app.system<eng::UiSystem>()) ui->cancelPress();
    eng::InputSystem* in = app.system<eng::InputSystem>();
    if (in == nullptr) return;
    held_ = Held{in->backKey(), in->drive(eng::DriveSeat::Player), in->drive(eng::DriveSeat::Script),
                 in->pointerHeld(), in->acceleration()};
    in->setBackKey(false);
    in->setDrive(eng::DriveSeat::Player, {});
    in->setDrive(eng::DriveSeat::Script, {});
    in->setPointerHeld(false);
    in->setAcceleration(kAtRest);
    in->clearFramePresses();
    holding_ = true;
}

void AdsSystem::giveBack(eng::Application& app) {
    holding_ = false;
    eng::InputSystem* in = app.system<eng::InputSystem>();
    if (in == nullptr) return;
    // Only what still holds the neutral value: whatever the frame set on purpose stays.
    if (!in->backKey()) in->setBackKey(held_.back);
    for (const auto& [seat, held] : {std::pair{eng::DriveSeat::Player, held_.player},
                                     std::pair{eng::DriveSeat::Script, held_.script}})
        if (in->drive(seat) == eng::DriveCommand{}) in->setDrive(seat, held);
    if (!in->pointerHeld()) in->setPointerHeld(held_.pointerHeld);
    if (in->acceleration() == kAtRest) in->setAcceleration(held_.acceleration);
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
    app.log().info("ads: this run was given no ad settings; the test configuration serves");
    return app.addSystem<AdsSystem>(app, AdConfig{});
}

}  // namespace ads
