#pragma once
// The controller of the menu scene. It sits on the menu object whose first seven children are the
// panels (0 LoadingPanel, 1 MainPanel, 2 LevelPanel, 3 TruckPanel, 4 QuitPanel, 5 SettingsPanel,
// 6 FreeModePanel), beside the audio source with the click. Every menu button calls MenuSelection
// with its command word; which panels are shown is held by the panels themselves, not by a field.
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class MainMenu : public eng::Component, public MainMenuStatics {
public:
    // The panels, by their index among the menu object's children.
    enum Panel : long {
        LoadingPanel = 0,
        MainPanel = 1,
        LevelPanel = 2,
        TruckPanel = 3,
        QuitPanel = 4,
        SettingsPanel = 5,
        FreeModePanel = 6,
    };
    // How far the camera moves toward the chosen truck each frame (a share of what remains, not scaled
    // by frame time or time scale).
    static constexpr float kCameraEase = 0.04f;
    // The game time between choosing a level and letting the gameplay scene take over.
    static constexpr double kLoadingSeconds = 3.0;

    // Set in the scene.
    eng::Ref<eng::GameObject> SoundOn{"SoundOn"}, SoundOff{"SoundOff"};
    eng::Ref<eng::GameObject> right1{"right1"}, right2{"right2"}, left1{"left1"}, left2{"left2"};
    eng::Ref<eng::GameObject> next1{"next1"}, next2{"next2"}, next3{"next3"};
    eng::Ref<eng::GameObject> p1{"p1"}, p2{"p2"}, p3{"p3"};  // only their world positions are used
    eng::Ref<eng::GameObject> cam{"cam"};                    // only its world position is changed
    // The game's store page, opened by "rateus" (a setting); only http and https links are opened.
    std::string storeUrl;

    // A button press: trims white space (Unicode) from both ends, lower-cases (ASCII), clicks, then
    // carries out the command of that word; a word that is no command only clicks.
    void MenuSelection(std::string str);

    // Resets the truck choice and the showcase flags, starts loading the gameplay scene in the
    // background, matches the sound toggles to the global volume, and opens at the level panel after a
    // finished level's next command.
    void start() override;
    // The back key on the main panel opens the quit prompt; the camera eases toward the chosen truck.
    void update() override;

    // The background load of the gameplay scene (empty until the start-up has run).
    const std::shared_ptr<eng::AsyncLoad>& loadOperation() const { return myAsync; }

private:
    eng::Routine loadLevel();
    eng::Routine load_Loading();

    void run(const std::string& word);
    void click();
    void show(Panel p, bool on);
    // One of the showcase's three arrangements: the arrows and select buttons shown, the camera's goal.
    void arrange(bool r1, bool r2, bool l1, bool l2, int truck);
    void chooseTruck(std::int32_t number);
    void chooseMode(mode m);
    void chooseControl(std::int32_t control);
    void setSound(bool on);
    void chooseLevel(std::int32_t level);
    void rateUs();

    std::shared_ptr<eng::AsyncLoad> myAsync;
};
