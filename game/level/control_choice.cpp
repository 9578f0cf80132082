/*
 * At level start, turns the menu's static choice into one call on the ControlMain beside it.
 */
#include "game/level/control_choice.hpp"

#include "game/frontend/main_menu.hpp"
#include "game/level/control_main.hpp"

void ControlChoice::start() {
    const int choice = MainMenu::controlNo;
    // Tested before the lookup, so ControlMain is required only when a scheme was chosen.
    if (choice < 1 || choice > 3) return;
    auto* controls = gameObject().getComponent<ControlMain>();
    if (controls == nullptr)
        throw eng::SceneFault("ControlMain", -1, "no steering-scheme switch on this object");
    switch (choice) {
        case 1:
            controls->steer();
            break;
        case 2:
            controls->Tilt();
            break;
        default:
            controls->touch();
            break;
    }
}
