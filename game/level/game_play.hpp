#pragma once
// The level's HUD controller. At start-up it restores running time and the sound setting and shows the
// counter the level needs (coins in level 2, checkpoints in level 3). Its operations are bound to the
// buttons of the HUD and the panels; each but CloseWritingPanel plays the click of the audio source on
// this object, and each that leaves a stopped state sets the time scale back to 1 before it resumes or
// loads a scene, so the next scene starts with running time.
#include <functional>

#include "engine/engine.hpp"

class GamePlay : public eng::Component {
  public:
    eng::Ref<eng::GameObject> pausePanel{"pausePanel"};
    eng::Ref<eng::GameObject> writingPanel{"writingPanel"};  // the mission-text panel
    eng::Ref<eng::GameObject> coinsCounter{"coinsCounter"};
    eng::Ref<eng::GameObject> checkpointCounter{"checkpointCounter"};
    // Asks the ad manager for an interstitial; the pause's last step. The scene wires it to
    // AdManager1::instance->showInterstitial(), so a missing manager is a fault of that step alone.
    std::function<void()> requestInterstitial;

    void Pause();
    void Resume();
    void Restart();
    void Menu();
    void Next();
    void CloseWritingPanel();

    void start() override;

  private:
    void ShowCounters();
    // Restarts the click on this object's own audio source, looked up each time.
    void click();
};
