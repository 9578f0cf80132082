#pragma once
// Keeps a marker turning about one of its own axes by a fixed angle per frame (not per second, and
// whatever the time scale).
#include "engine/engine.hpp"

class RotateCheckpoint : public eng::Component {
public:
    float rotateSpeed = 2.0f;  // degrees per frame
    bool rotateX = false;
    bool rotateY = false;
    bool rotateZ = false;

    void rotateMethod();
    void update() override { rotateMethod(); }
};
