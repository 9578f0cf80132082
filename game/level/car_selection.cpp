#include "game/level/car_selection.hpp"

#include "game/frontend/main_menu.hpp"

void CarSelection::start() {
    selectCars();
}

void CarSelection::selectCars() {
    body1->setActive(false);
    body2->setActive(false);
    body3->setActive(false);
    // A truck number outside 1 to 3 is no fault: the truck simply drives without a body.
    switch (MainMenu::carNumber) {
        case 1:
            body1->setActive(true);
            break;
        case 2:
            body2->setActive(true);
            break;
        case 3:
            body3->setActive(true);
            break;
        default:
            break;
    }
}
