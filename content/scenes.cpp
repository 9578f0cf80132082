#include "content/scenes.hpp"

namespace content {

void registerScenes(eng::Application&) {
    // The game's three scenes are registered here as they are built.
}

}  // namespace content
