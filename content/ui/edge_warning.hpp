#pragma once
// The warning before the truck leaves the road: the truck fails once a wheel is over the road's outer
// edge (its boxes reach the ground volumes just past it), so as a wheel comes onto the edge line, or is
// about to at the rate the truck drifts, the screen's edge on that side flashes red, the tyres drum on a
// rumble strip and a gamepad rumbles. It stops once every wheel is back well inside.
#include "engine/engine.hpp"

namespace vehicle {
class TruckController;
}

namespace content::ui {

class EdgeWarning : public eng::Component {
public:
    eng::Ref<vehicle::TruckController> truck{"truck"};
    eng::Ref<eng::Image> leftBand{"leftBand"}, rightBand{"rightBand"};  // the screen's edges
    eng::Ref<eng::GameObject> rumble{"rumble"};  // a looping sound, shown while the warning is on
    float warnWithin = 1.0f;   // m from a wheel's centre to the road's edge: its tyre reaching the edge line
    float lookAhead = 0.6f;    // s of the truck's drift towards the edge counted in advance
    float holdFor = 0.4f;      // s the warning stays on at least, so a touch of the edge is seen and heard

    void start() override;
    void update() override;
    void onDisable() override;

    // The edge warned of now: +1 the road's left, -1 its right, 0 none.
    int side() const { return side_; }
    // How near the nearest wheel is to the edge, in m (negative past it), at the last update.
    float margin() const { return margin_; }

private:
    void show(int side, float strength);
    float along_ = -1;
    int side_ = 0;
    float margin_ = 1e9f;
    double onSince_ = 0;
};

}  // namespace content::ui
