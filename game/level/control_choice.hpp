#pragma once
// Applies the control scheme chosen in the menu when the level starts, as if its button had been
// pressed: 1 steering wheel, 2 tilt, 3 touch. With no choice made in this run (0) the truck's and the
// buttons' own scene settings hold. Sits on the truck beside ControlMain.
#include "engine/engine.hpp"

class ControlChoice : public eng::Component {
  public:
    void start() override;
};
