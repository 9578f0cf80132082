#include "engine/engine.hpp"

namespace eng {

void installEngineSystems(Application& app) {
    if (!app.system<InputSystem>()) app.addSystem<InputSystem>();
    if (!app.system<UiSystem>()) app.addSystem<UiSystem>();
    if (!app.system<AudioSystem>()) app.addSystem<AudioSystem>();
    if (!app.system<RenderSystem>()) app.addSystem<RenderSystem>();
}

}  // namespace eng
