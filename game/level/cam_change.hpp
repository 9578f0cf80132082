#pragma once
// One button cycles through the level's three cameras: 0 -> 1 -> 2 -> 0.
#include "engine/engine.hpp"

class CamChange : public eng::Component {
public:
    eng::RefArray<eng::GameObject> cams{"cams"};

    void ChangeCam();
};
