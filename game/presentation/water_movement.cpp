#include "game/presentation/water_movement.hpp"

#include <algorithm>
#include <cmath>

float WaterMovement::offsetAt(double t, float speed) {
    const double x = t * speed;
    const double r = std::clamp(x - 200.0 * std::floor(x / 200.0), 0.0, 200.0);
    const double p = 100.0 - std::fabs(r - 100.0);
    return static_cast<float>(p * 0.15);
}

void WaterMovement::update() {
    auto* renderer = gameObject().getComponent<eng::MeshRenderer>();
    if (renderer == nullptr) return;
    // The object's own material instance, so other water sharing the material is not changed.
    eng::Material& m = renderer->material();
    const float o = offsetAt(app().time().time, speed);
    m.mainTextureOffset = {o, o};
    m.color.a = alpha;
    m.mainTextureScale = {waveScale, waveScale};
}
