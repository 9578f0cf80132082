#include "game/level/rotate_checkpoint.hpp"

void RotateCheckpoint::rotateMethod() {
    // One axis only: x before y before z.
    if (rotateX) {
        transform().rotate(rotateSpeed, 0, 0);
    } else if (rotateY) {
        transform().rotate(0, rotateSpeed, 0);
    } else if (rotateZ) {
        transform().rotate(0, 0, rotateSpeed);
    }
}
