#include "engine/input/input.hpp"

namespace eng {

InputSystem& input() {
    Application& app = Application::current();
    if (auto* s = app.system<InputSystem>()) return *s;
    return app.addSystem<InputSystem>();
}

}  // namespace eng
