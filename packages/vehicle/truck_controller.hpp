#pragma once
// The vehicle controller on the truck object, as the game's scripts see it: two steering switches.
// With the wheel switch on, the on-screen wheel steers; with the accelerometer switch on, tilting
// steers; with both off, the left and right buttons steer. If both are on, the wheel wins.
#include "engine/core/application.hpp"

namespace vehicle {

class TruckController : public eng::Component {
public:
    bool steeringWheelMode = false;
    bool accelerometerSteering = false;
};

}  // namespace vehicle
