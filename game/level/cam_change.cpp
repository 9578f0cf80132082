#include "game/level/cam_change.hpp"

void CamChange::ChangeCam() {
    // The first shown camera of the three is switched off and the next one on.
    for (long i = 0; i < 3; ++i) {
        eng::GameObject& cam = cams.at(i);
        if (!cam.activeInHierarchy()) continue;
        cam.setActive(false);
        cams.at((i + 1) % 3).setActive(true);
        return;
    }
}
