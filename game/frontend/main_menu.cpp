#include "game/frontend/main_menu.hpp"

#include "engine/platform/services.hpp"
#include "game/frontend/menu_text.hpp"

namespace {

// The log shows a refused address as printable text only.
std::string printable(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) ch = '?';
    }
    return out;
}

}  // namespace

void MainMenu::start() {
    // A reading at every start of the menu: kept in the log, printed only when the run is verbose.
    app().log().chatterf("accelration: {}", eng::input().acceleration().x);
    isP1 = isP2 = isP3 = false;
    carNumber = 1;
    startRoutine(loadLevel());
    // The global volume carries the sound setting across scenes; the menu derives soundNo from it.
    const float volume = eng::audio().volume();
    if (volume == 0.0f) {
        SoundOn->setActive(false);
        SoundOff->setActive(true);
        soundNo = 0;
    } else if (volume == 1.0f) {
        SoundOn->setActive(true);
        SoundOff->setActive(false);
        soundNo = 1;
    }
    // Entered through a finished level's next command; the level's start-up clears the flag.
    if (isNext) {
        show(LevelPanel, true);
        show(MainPanel, false);
    }
}

void MainMenu::update() {
    // Every frame the key is held, not only the first: each one clicks again.
    if (eng::input().backKey() && gameObject().child(MainPanel).activeInHierarchy()) {
        click();
        show(QuitPanel, true);
    }
    // A fixed share per frame: the camera slows as it closes in and never overshoots.
    auto ease = [this](const eng::Ref<eng::GameObject>& point) {
        eng::Transform& t = cam->transform();
        t.setPosition(eng::lerp(t.position(), point->transform().position(), kCameraEase));
    };
    if (isP1) ease(p1);
    if (isP2) ease(p2);
    if (isP3) ease(p3);
}

void MainMenu::MenuSelection(std::string str) {
    const std::string word = frontend::commandWord(str);
    click();
    run(word);
}

void MainMenu::run(const std::string& word) {
    if (word == "play") {
        show(MainPanel, false);
        show(TruckPanel, true);
    } else if (word == "setting") {
        show(SettingsPanel, true);
    } else if (word == "backfrommode") {
        show(MainPanel, true);
        show(SettingsPanel, false);
    } else if (word == "checkpoint") {
        chooseMode(mode::checkpoint);
    } else if (word == "challenging") {
        chooseMode(mode::challenging);
    } else if (word == "free") {
        // The level stays whatever it holds (0 before any level of this run).
        myMode = mode::free;
        show(FreeModePanel, false);
        startRoutine(load_Loading());
    } else if (word == "steer") {
        chooseControl(1);
    } else if (word == "tilt") {
        chooseControl(2);
    } else if (word == "touch") {
        chooseControl(3);
    } else if (word == "soundon") {
        setSound(false);  // the toggle shown while sound is on switches it off
    } else if (word == "soundoff") {
        setSound(true);
    } else if (word == "left1") {
        arrange(true, false, false, false, 1);
    } else if (word == "right1") {
        arrange(false, true, true, false, 2);
    } else if (word == "right2") {
        arrange(false, false, false, true, 3);
    } else if (word == "next1") {
        chooseTruck(1);
    } else if (word == "next2") {
        chooseTruck(2);
    } else if (word == "next3") {
        chooseTruck(3);
    } else if (word == "backfromcar") {
        show(TruckPanel, false);
        show(MainPanel, true);
    } else if (word == "backfromlevel") {
        show(TruckPanel, true);
        show(LevelPanel, false);
    } else if (word == "rateus") {
        rateUs();
    } else if (word == "yes") {
        app().quit(0);  // the run ends at the end of this frame
    } else if (word == "no") {
        show(QuitPanel, false);
    } else {
        for (std::int32_t level = 1; level <= 10; ++level) {
            if (word == "level" + std::to_string(level)) {
                chooseLevel(level);
                return;
            }
        }
    }
}

void MainMenu::click() {
    auto* source = gameObject().getComponent<eng::AudioSource>();
    if (source == nullptr) throw eng::SceneFault("AudioSource", -1, "missing on the menu object (the click)");
    source->Play();
}

void MainMenu::show(Panel p, bool on) {
    gameObject().child(p).setActive(on);
}

void MainMenu::arrange(bool r1, bool r2, bool l1, bool l2, int truck) {
    right1->setActive(r1);
    right2->setActive(r2);
    left1->setActive(l1);
    left2->setActive(l2);
    isP1 = truck == 1;
    isP2 = truck == 2;
    isP3 = truck == 3;
    next1->setActive(truck == 1);
    next2->setActive(truck == 2);
    next3->setActive(truck == 3);
}

void MainMenu::chooseTruck(std::int32_t number) {
    carNumber = number;
    show(TruckPanel, false);
    show(LevelPanel, true);
}

void MainMenu::chooseMode(mode m) {
    myMode = m;
    show(TruckPanel, true);
    show(SettingsPanel, false);
}

void MainMenu::chooseControl(std::int32_t control) {
    show(SettingsPanel, false);
    controlNo = control;
}

void MainMenu::setSound(bool on) {
    eng::audio().setVolume(on ? 1.0f : 0.0f);
    soundNo = on ? 1 : 0;
    SoundOn->setActive(on);
    SoundOff->setActive(!on);
}

void MainMenu::chooseLevel(std::int32_t level) {
    levelNo = level;
    startRoutine(load_Loading());
}

void MainMenu::rateUs() {
    // The address is a setting: it goes to the device's opener only as a web link, never to a shell.
    if (!frontend::isWebLink(storeUrl)) {
        app().log().errorf("rateus: the store address '{}' is not an http or https link; not opened",
                           printable(storeUrl));
        return;
    }
    if (!eng::platform().openURL(storeUrl)) app().log().errorf("rateus: could not open '{}'", storeUrl);
}

eng::Routine MainMenu::loadLevel() {
    myAsync = app().loadSceneAsync(scenes::GameplayScene);
    if (!myAsync) co_return;  // no gameplay scene to load; the engine has logged it
    myAsync->allowSceneActivation = false;
    // Completion needs the activation, which ends this scene: nothing follows this wait.
    // The awaiter is a local: g++ 12 destroys a capturing lambda that is a temporary of the co_await
    // expression twice.
    auto done = eng::waitUntil([op = myAsync] { return op->isDone(); });
    co_await done;
}

eng::Routine MainMenu::load_Loading() {
    show(LevelPanel, false);
    show(LoadingPanel, true);
    co_await eng::waitSeconds(kLoadingSeconds);
    if (!myAsync) {
        app().log().error("MainMenu: the gameplay scene is not loading; the level cannot start");
        co_return;
    }
    // At once if the background load is complete, else as soon as it is.
    myAsync->allowSceneActivation = true;
}
