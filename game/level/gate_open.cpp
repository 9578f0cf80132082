#include "game/level/gate_open.hpp"

#include "game/frontend/main_menu.hpp"

void GateOpen::start() {
    // The flag outlives scene loads: one left over from the level before must not open this one's gate.
    isGate = false;
    for (long i = 0; i < openingGate.length(); ++i) openingGate.at(i).setActive(true);
}

void GateOpen::update() {
    if (isGate) {
        isGate = false;
        OpenTheGates();
    }
}

void GateOpen::OpenTheGates() {
    // Enabling an animator that already plays or has played changes nothing.
    myAnim.at(MainMenu::levelNo - 1).setEnabled(true);
}
