#include "content/ui/steering_view.hpp"

#include "packages/vehicle/truck_controller.hpp"

namespace content::ui {

namespace {
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get(); g != nullptr && g->activeSelf() != on) g->setActive(on);
}
}  // namespace

void SteeringView::start() {
    if (truck.get() != nullptr) return;
    gameObject().scene().forEachObject([this](eng::GameObject& o) {
        auto* t = o.getComponent<vehicle::TruckController>();
        if (t != nullptr && truck.get() == nullptr) truck = t;
    });
}

void SteeringView::update() {
    const vehicle::TruckController* t = truck.get();
    if (t == nullptr) return;
    const vehicle::SteeringScheme scheme = t->scheme();
    show(wheel, scheme == vehicle::SteeringScheme::Wheel);
    show(leftButton, scheme == vehicle::SteeringScheme::Touch);
    show(rightButton, scheme == vehicle::SteeringScheme::Touch);
    show(tiltHint, scheme == vehicle::SteeringScheme::Tilt);
    // A UI object's z rotation turns it clockwise on the screen (y runs down), as the spinners turn; the
    // truck's wheel angle is positive clockwise too.
    if (eng::GameObject* w = wheel.get(); w != nullptr && w->activeSelf())
        w->transform().setLocalRotation(eng::Quat::euler(0, 0, t->wheelAngle()));
}

}  // namespace content::ui
