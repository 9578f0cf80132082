#pragma once
// Keeps the HUD's steering controls in step with the truck's scheme: the on-screen wheel shows in the
// wheel scheme, turned as the truck's wheel is; the left and right buttons show in the touch scheme; in
// the tilt scheme neither does, and a hint says to tilt. The steering-scheme button switches the truck's
// scheme; this only follows it, once a frame.
#include "engine/engine.hpp"

namespace vehicle {
class TruckController;
}

namespace content::ui {

class SteeringView : public eng::Component {
public:
    // The truck whose scheme is shown: when the scene leaves it unset, the scene's first vehicle controller
    // at start-up; with none the controls keep their scene state.
    eng::Ref<vehicle::TruckController> truck{"truck"};
    eng::Ref<eng::GameObject> wheel{"wheel"};
    eng::Ref<eng::GameObject> leftButton{"leftButton"}, rightButton{"rightButton"};
    eng::Ref<eng::GameObject> tiltHint{"tiltHint"};

    void start() override;
    void update() override;
};

}  // namespace content::ui
