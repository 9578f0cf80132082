#include "app/scenario/game_extensions.hpp"

namespace hr::scenario {

Extensions gameExtensions() {
    Extensions ext;
    // The truck's pose, the ad calls and the autopilot register here as their layers arrive.
    return ext;
}

}  // namespace hr::scenario
