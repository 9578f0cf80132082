#pragma once
// Everything a script may use of the engine.
#include "engine/audio/audio.hpp"
#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace eng {
// Adds the engine's systems to a fresh application, in the order their frame hooks run.
void installEngineSystems(Application& app);
}  // namespace eng
