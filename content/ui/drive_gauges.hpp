#pragma once
// What a driver reads off the HUD besides the rules' own texts: the truck's speed, and how far the
// finish zone still lies along the level's road. Both follow the truck once a frame; the distance
// hides where there is no finish (free mode before any level).
#include <string>

#include "engine/engine.hpp"

namespace vehicle {
class TruckController;
}

namespace content::ui {

class DriveGauges : public eng::Component {
public:
    // The truck whose speed and place are shown: when the scene leaves it unset, the scene's first
    // vehicle controller at start-up.
    eng::Ref<vehicle::TruckController> truck{"truck"};
    eng::Ref<eng::Text> speed{"speed"};        // the whole km/h
    eng::Ref<eng::Text> distance{"distance"};  // to the start of the finish zone
    eng::Ref<eng::GameObject> distanceGroup{"distanceGroup"};  // hidden without a finish

    void start() override;
    void update() override;

    // Metres per second as whole kilometres an hour, without a sign ("0" standing still).
    static std::string speedText(float metresPerSecond);
    // Metres to go: tenths of a kilometre from 1 km on ("1.2 km"), tens of metres below ("850 m"),
    // "0 m" once there.
    static std::string distanceText(float metres);

private:
    float along_ = -1;  // the truck's distance along the route at the last frame (-1: not found yet)
    // What the texts show, rounded as they round it, and the texts written (-2: nothing yet).
    long shownKmh_ = -2, shownTens_ = -2, shownHundreds_ = -2;
    std::string shownSpeed_, shownDistance_;
};

}  // namespace content::ui
