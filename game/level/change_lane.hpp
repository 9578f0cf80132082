#pragma once
// Moves the truck sideways between three lanes, 3.0 units apart along world z, one lane per press.
// Lane roads run along the world x axis and are driven towards -x, so +z is the driver's left.
#include "engine/engine.hpp"

class ChangeLane : public eng::Component {
public:
    static constexpr float kLaneWidth = 3.0f;

    eng::Ref<eng::GameObject> Player{"Player"};  // the truck, moved by a direct write of its position
    bool left = false;
    bool center = false;
    bool right = false;

    void LeftBtn();
    void RightBtn();
    void start() override;

private:
    void shift(float dz);
};
