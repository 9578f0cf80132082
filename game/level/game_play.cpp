#include "game/level/game_play.hpp"

#include "game/frontend/main_menu.hpp"

void GamePlay::start() {
    MainMenu::isNext = false;
    app().setTimeScale(1);
    // The menu's sound setting; any other value leaves the global volume as it is.
    if (MainMenu::soundNo == 1) eng::audio().setVolume(1.0f);
    if (MainMenu::soundNo == 0) eng::audio().setVolume(0.0f);
    ShowCounters();
}

void GamePlay::ShowCounters() {
    // Only ever shows a counter: what the scene hides stays hidden in the other levels.
    if (MainMenu::levelNo == 3) checkpointCounter->setActive(true);
    if (MainMenu::levelNo == 2) coinsCounter->setActive(true);
}

void GamePlay::click() {
    auto* source = gameObject().getComponent<eng::AudioSource>();
    if (source == nullptr) throw eng::SceneFault("AudioSource", -1, "no click sound on this object");
    source->Play();
}

void GamePlay::Pause() {
    click();
    app().setTimeScale(0);
    pausePanel->setActive(true);
    // Last, so that a missing ad manager leaves the pause in force.
    if (!requestInterstitial) throw eng::SceneFault("requestInterstitial", -1, "not wired to the ad manager");
    requestInterstitial();
}

void GamePlay::Resume() {
    click();
    app().setTimeScale(1);
    pausePanel->setActive(false);
}

void GamePlay::Restart() {
    click();
    app().setTimeScale(1);
    app().loadScene(app().activeSceneIndex());
}

void GamePlay::Menu() {
    click();
    app().setTimeScale(1);
    Loading1Statics::isAds = true;
    app().loadScene(scenes::SplashScene);
}

void GamePlay::Next() {
    click();
    app().setTimeScale(1);
    MainMenu::isNext = true;
    app().loadScene(scenes::MenuScene);
}

void GamePlay::CloseWritingPanel() {
    writingPanel->setActive(false);
}
