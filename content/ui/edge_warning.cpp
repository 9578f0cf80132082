/*
 * Measures each frame how far every wheel's centre lies inside the road's edge and turns the worst
 * wheel into a side and a strength. update() decides both and hands them to show(), which drives
 * the bands, the sound object and the gamepad and records side_. The next update() reads side_
 * back to tell a new warning from one still being held. along_ carries the truck's place on the
 * route from frame to frame.
 */
#include "content/ui/edge_warning.hpp"

#include <cmath>

#include "content/levels.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content::ui {

namespace {
// Outside the range 1 to kLevelCount the free-drive road and its width stand in, so width is set
// on both paths.
const roads::Route& roadOfLevel(float& width) {
    const int n = MainMenu::levelNo;
    if (n >= 1 && n <= kLevelCount) {
        width = level(n).width;
        return level(n).route;
    }
    width = kFreeDriveWidth;
    return freeDriveRoute();
}
}  // namespace

void EdgeWarning::start() {
    if (truck.get() == nullptr)
        gameObject().scene().forEachObject([this](eng::GameObject& o) {
            auto* t = o.getComponent<vehicle::TruckController>();
            if (t != nullptr && truck.get() == nullptr) truck = t;
        });
    show(0, 0);
}

// No update() follows to end the rumble once this is disabled, so it is stopped here; clearing
// side_ makes the next warning start a fresh hold.
void EdgeWarning::onDisable() {
    side_ = 0;
    eng::input().setRumble(0);
}

void EdgeWarning::update() {
    const vehicle::TruckController* t = truck.get();
    const vehicle::Truck* v = t != nullptr ? t->truck() : nullptr;
    // Nothing moves while time stands still (a pause, a level that has ended): no warning then.
    if (v == nullptr || app().timeScale() == 0 || !t->gameObject().activeInHierarchy()) {
        margin_ = 1e9f;
        show(0, 0);
        return;
    }
    float width = 0;
    const roads::Route& route = roadOfLevel(width);
    if (route.empty()) return show(0, 0);
    const eng::Vec3 at = t->gameObject().transform().position();
    along_ = route.closestDistance(at, along_);
    const roads::Frame f = route.at(along_);
    const eng::Vec3 q = f.position;
    // More than 25 m off horizontally means the search from the last place followed the wrong
    // stretch, so the route is searched again without it.
    if (std::hypot(at.x - q.x, at.z - q.z) > 25) along_ = route.closestDistance(at);
    const eng::Vec3 velocity = t->gameObject().transform().rotation() * eng::Vec3{0, 0, 1} * t->speed();
    const float half = width * 0.5f;
    float worst = 1e9f, nearest = 1e9f;
    int side = 0;
    for (int i = 0; i < v->wheelCount(); ++i) {
        const eng::Vec3 p = v->wheelCentre(i);
        const float d = route.closestDistance(p, along_, 10);
        const roads::Frame fd = route.at(d);
        const float offset = roads::Route::offsetOf(p, fd);
        const float s = offset >= 0 ? 1.0f : -1.0f;
        const float margin = half - std::fabs(offset);
        // Drifting outwards, the edge comes that much nearer within the look-ahead.
        const float out = velocity.dot(fd.left) * s;
        // Only outward drift counts. With half 4 and offset 3.5 the margin is 0.5; drifting out at
        // 0.5 m/s for 0.6 s leaves 0.2.
        const float soon = margin - std::max(out, 0.0f) * lookAhead;
        nearest = std::min(nearest, margin);
        if (std::min(margin, soon) < worst) {
            worst = std::min(margin, soon);
            side = static_cast<int>(s);
        }
    }
    margin_ = nearest;
    const double now = app().time().time;
    if (worst < warnWithin) {
        if (side_ == 0) onSince_ = now;
        // Strength grows as the margin shrinks: 0.2 m of a 1 m threshold gives 0.8, 0.9 m is
        // raised to 0.4, and past the edge it stays at 1.
        show(side, std::clamp(1.0f - worst / warnWithin, 0.4f, 1.0f));
    } else if (side_ != 0 && now - onSince_ < holdFor) {
        show(side_, 0.4f);
    } else {
        show(0, 0);
    }
}

void EdgeWarning::show(int side, float strength) {
    side_ = side;
    // A fast red pulse on the unscaled clock, so it flashes at the same pace whatever the frame rate.
    const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(app().time().unscaledTime) * 2 * 3.14159265f * 4);
    // Sides follow the sign of the route offset, +1 for left, so side 0 matches neither band and
    // hides both.
    for (auto [band, s] : {std::pair{leftBand.get(), 1}, std::pair{rightBand.get(), -1}}) {
        if (band == nullptr) continue;
        const bool on = side == s;
        band->gameObject().setActive(on);
        if (on) band->color = eng::Color::rgb(0xff2a1f, 0.45f + 0.45f * pulse * strength);
    }
    if (eng::GameObject* r = rumble.get()) r->setActive(side != 0);
    eng::input().setRumble(side != 0 ? strength : 0.0f);
}

}  // namespace content::ui
