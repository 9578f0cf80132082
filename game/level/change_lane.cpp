#include "game/level/change_lane.hpp"

void ChangeLane::start() { center = false; }

void ChangeLane::LeftBtn() {
    if (right) {
        right = false;
        left = false;
        center = true;
    } else if (left && !center) {
        return;  // already in the left lane
    } else {
        right = false;
        left = true;
        center = false;
    }
    shift(kLaneWidth);
}

void ChangeLane::RightBtn() {
    if (left) {
        right = false;
        left = false;
        center = true;
    } else if (right && !center) {
        return;  // already in the right lane
    } else {
        right = true;
        left = false;
        center = false;
    }
    shift(-kLaneWidth);
}

void ChangeLane::shift(float dz) {
    eng::Transform& t = Player->transform();
    eng::Vec3 p = t.position();
    p.z += dz;
    // One write of the world position; the physics carries the truck's bodies and cargo along.
    t.setPosition(p);
}
