#pragma once
// Everything a script may use of the engine.
#include "engine/audio/audio.hpp"
#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace eng {
// Adds the engine's systems to a fresh application, in the order their frame hooks run: input, UI,
// audio, render (one already installed keeps its place); then the settings store for the run only, unless
// one is installed, and the platform services. Physics is the run's to install (the game's set-up does).
// A lookup of a service that is not installed throws MissingService.
void installEngineSystems(Application& app);
}  // namespace eng
