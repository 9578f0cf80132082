/*
 * Fetches the current application's InputSystem, throwing MissingService when none is installed.
 */
#include "engine/input/input.hpp"

namespace eng {

InputSystem& input() { return Application::current().service<InputSystem>("eng::input()"); }

}  // namespace eng
