#include "content/ui/drive_gauges.hpp"

#include <fmt/format.h>

#include <cmath>

#include "content/levels.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content::ui {

namespace {
constexpr float kLost = 25;  // metres off the stretch found: the truck is elsewhere on the road
bool inLevel() { return MainMenu::levelNo >= 1 && MainMenu::levelNo <= kLevelCount; }
}  // namespace

std::string DriveGauges::speedText(float v) {
    if (!std::isfinite(v)) return "0";
    return fmt::format("{}", std::lround(std::fabs(v) * 3.6f));
}

std::string DriveGauges::distanceText(float metres) {
    if (!std::isfinite(metres) || metres <= 0) return "0 m";
    // Rounded up, so the readout never says the truck is there before it is.
    const long tens = std::lround(std::ceil(metres / 10.0f));
    if (tens >= 100) return fmt::format("{:.1f} km", static_cast<double>(std::ceil(metres / 100.0f)) / 10.0);
    return fmt::format("{} m", tens * 10);
}

void DriveGauges::start() {
    if (eng::GameObject* g = distanceGroup.get()) g->setActive(inLevel());
    if (truck.get() != nullptr) return;
    gameObject().scene().forEachObject([this](eng::GameObject& o) {
        auto* t = o.getComponent<vehicle::TruckController>();
        if (t != nullptr && truck.get() == nullptr) truck = t;
    });
}

void DriveGauges::update() {
    const vehicle::TruckController* t = truck.get();
    if (t == nullptr) return;
    // The texts are formatted again only when what they show changes.
    if (eng::Text* s = speed.get()) {
        const float v = t->speed();
        const long kmh = std::isfinite(v) ? std::lround(std::fabs(v) * 3.6f) : -1;
        if (kmh != shownKmh_ || s->text != shownSpeed_) {
            s->text = speedText(v);
            shownKmh_ = kmh;
            shownSpeed_ = s->text;
        }
    }
    eng::Text* d = distance.get();
    if (d == nullptr || !inLevel()) return;
    const LevelFile& level = content::level(MainMenu::levelNo);
    // Followed from the last frame's place, so a road that comes back near itself does not jump; a truck
    // put somewhere else altogether (far from the stretch searched) is found afresh.
    const eng::Vec3 p = t->gameObject().transform().position();
    along_ = level.route.closestDistance(p, along_);
    const eng::Vec3 q = level.route.at(along_).position;
    if (std::hypot(p.x - q.x, p.z - q.z) > kLost) along_ = level.route.closestDistance(p);
    const float zone = level.finish - LevelFile::kFinishLength / 2;
    const float left = zone - along_;
    long tens = -1, hundreds = -1;  // what distanceText rounds to
    if (std::isfinite(left) && left > 0) {
        tens = std::lround(std::ceil(left / 10.0f));
        if (tens >= 100) hundreds = std::lround(std::ceil(left / 100.0f));
    }
    if (tens != shownTens_ || hundreds != shownHundreds_ || d->text != shownDistance_) {
        d->text = distanceText(left);
        shownTens_ = tens;
        shownHundreds_ = hundreds;
        shownDistance_ = d->text;
    }
}

}  // namespace content::ui
