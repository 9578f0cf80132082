#pragma once
// On each ground body that the cargo must not touch: a "Cargo" body colliding with it fails the level at
// once. Anything else touching the ground (the truck, its wheels) does nothing.
#include <string_view>

#include "engine/engine.hpp"

class TerrainCollusion : public eng::Component {
  public:
    static constexpr std::string_view kCargo = "Cargo";
    static constexpr std::string_view kReason = "your luggage has been felled down.";

    eng::Ref<eng::GameObject> levelFailPanel{"levelFailPanel"};
    eng::Ref<eng::Text> reason{"reason"};

    // other: the object that carries the other body.
    void onCollisionEnter(eng::GameObject& other) override;
};
