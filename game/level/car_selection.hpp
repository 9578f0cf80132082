#pragma once
// Shows the body of the truck chosen in the menu and hides the other two.
#include "engine/engine.hpp"

class CarSelection : public eng::Component {
  public:
    eng::Ref<eng::GameObject> body1{"body1"}, body2{"body2"}, body3{"body3"};

    void selectCars();
    void start() override;
};
