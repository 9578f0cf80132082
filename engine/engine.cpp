#include "engine/engine.hpp"

#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"

namespace eng {

void installEngineSystems(Application& app) {
    if (!app.system<InputSystem>()) app.addSystem<InputSystem>();
    if (!app.system<UiSystem>()) app.addSystem<UiSystem>();
    if (!app.system<AudioSystem>()) app.addSystem<AudioSystem>();
    if (!app.system<RenderSystem>()) app.addSystem<RenderSystem>();
    // No frame hooks: where they stand in the list does not matter. A run with a store installs it first.
    if (!app.system<Prefs>()) app.addSystemAs<Prefs, MemoryPrefs>();
    if (!app.system<PlatformServices>()) app.addSystem<PlatformServices>();
}

}  // namespace eng
