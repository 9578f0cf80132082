#pragma once
// Slides the water's texture back and forth on the game clock, with a set transparency and tiling.
#include "engine/engine.hpp"

class WaterMovement : public eng::Component {
public:
    float speed = 0.7f;
    float alpha = 0.5f;
    float waveScale = 3;

    // The texture offset for a game clock t: a ping-pong of t * speed over 0..100, times 0.15.
    static float offsetAt(double t, float speed);
    void update() override;
};
