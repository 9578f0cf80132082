#pragma once
// The controller of the menu scene. It sits on the menu object whose first seven children are the
// panels (0 LoadingPanel, 1 MainPanel, 2 LevelPanel, 3 TruckPanel, 4 QuitPanel, 5 SettingsPanel,
// 6 FreeModePanel), beside the audio source with the click. Every menu button calls MenuSelection
// with its command word.
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

class MainMenu : public eng::Component, public MainMenuStatics {
public:
    // Set in the scene.
    eng::Ref<eng::GameObject> SoundOn{"SoundOn"}, SoundOff{"SoundOff"};
    eng::Ref<eng::GameObject> right1{"right1"}, right2{"right2"}, left1{"left1"}, left2{"left2"};
    eng::Ref<eng::GameObject> next1{"next1"}, next2{"next2"}, next3{"next3"};
    eng::Ref<eng::GameObject> p1{"p1"}, p2{"p2"}, p3{"p3"};
    eng::Ref<eng::GameObject> cam{"cam"};
    // The game's store page, opened by "rateus" (a setting).
    std::string storeUrl;

    void MenuSelection(std::string str);

    void start() override;
    void update() override;

private:
    eng::Routine loadLevel();
    eng::Routine load_Loading();

    std::shared_ptr<eng::AsyncLoad> myAsync;
};
