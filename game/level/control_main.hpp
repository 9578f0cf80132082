#pragma once
// The in-level steering-scheme button. It sits on the truck beside the vehicle controller, whose two
// steering switches it sets; after each operation only the button of the next scheme in the cycle
// wheel -> tilt -> touch -> wheel is shown. It does nothing at start-up and nothing per frame.
#include "engine/engine.hpp"

namespace vehicle {
class TruckController;
}

class ControlMain : public eng::Component {
  public:
    eng::Ref<eng::GameObject> touchBtn{"touchBtn"};  // selects the touch scheme
    eng::Ref<eng::GameObject> SteerBtn{"SteerBtn"};  // selects the steering-wheel scheme
    eng::Ref<eng::GameObject> tiltBtn{"tiltBtn"};    // selects the tilt scheme

    void steer();
    void Tilt();
    void touch();

  private:
    void apply(bool touchShown, bool steerShown, bool tiltShown, bool wheel, bool accelerometer);
    // The controller on this object, looked up each time: a scene fault when there is none.
    vehicle::TruckController& controller() const;
};
