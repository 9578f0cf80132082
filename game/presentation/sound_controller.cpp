#include "game/presentation/sound_controller.hpp"

void SoundController::onEnable() {
    WritingPanel->setActive(false);
    eng::audio().setPaused(true);
}

// Runs also when the scene is left with the panel shown, so a restart never leaves the game silent.
void SoundController::onDisable() { eng::audio().setPaused(false); }
