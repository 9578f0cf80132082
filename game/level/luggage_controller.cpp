#include "game/level/luggage_controller.hpp"

#include "game/frontend/main_menu.hpp"

void luggageController::start() {
    startRoutine(load());
}

eng::Routine luggageController::load() {
    co_await eng::waitSeconds(1);
    // A level without a set (free mode before any level) shows nothing; the fault is logged.
    samaan.at(MainMenu::levelNo - 1).setActive(true);
}
