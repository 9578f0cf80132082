#pragma once
#include "engine/core/application.hpp"

namespace content {
// Registers the game's scenes by build index: 0 splash, 1 menu, 2 gameplay.
void registerScenes(eng::Application& app);
}  // namespace content
