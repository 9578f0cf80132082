#pragma once
// Each key or button press shows the next of the alternative water objects, and only that one.
#include "engine/engine.hpp"

class ChangeWater : public eng::Component {
public:
    eng::RefArray<eng::GameObject> waters{"waters"};

    void update() override;
    int index() const { return currentIndex; }

private:
    int currentIndex = 0;
};
