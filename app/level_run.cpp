#include "app/level_run.hpp"

#include <fmt/format.h>

#include "app/game_setup.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/player_script.hpp"
#include "game/state/cross_scene.hpp"

namespace hr {

void chooseLevel(eng::Application& app, int level, int truck) {
    (void)app;
    MainMenu::levelNo = level;
    MainMenu::carNumber = truck;
    // The menu's start-up derives the sound setting from the volume, so the level is not silent.
    const float v = eng::audio().volume();
    if (v == 0.0f) MainMenu::soundNo = 0;
    if (v == 1.0f) MainMenu::soundNo = 1;
}

void startRun(eng::Application& app, int level, int truck, LevelResult& result) {
    if (level > 0) {
        makeAdManager(app);
        chooseLevel(app, level, truck);
        app.start(scenes::GameplayScene);
        result.check(app);
    } else {
        app.start(scenes::SplashScene);
    }
}

std::optional<std::string> LevelResult::check(eng::Application& app) {
    if (ended_ || !app.hasActiveScene()) return std::nullopt;
    if (app.activeSceneIndex() != scenes::GameplayScene) return std::nullopt;
    if (app.sceneLoads() != loads_) {
        // A (re)started level counts from its own start: the game clock when its scene came in.
        loads_ = app.sceneLoads();
        startedAt_ = app.time().time;
    }
    lastSeen_ = app.time().time;
    if (app.timeScale() != 0) return std::nullopt;
    eng::Scene& s = app.activeScene();
    eng::GameObject* truck = s.find("Truck");
    auto* player = truck ? truck->getComponent<PlayerScript>() : nullptr;
    if (player == nullptr) return std::nullopt;
    const eng::GameObject* complete = player->levelCompletePanel.get();
    const eng::GameObject* fail = player->levelFailPanel.get();
    const double t = app.time().time - startedAt_;
    // Both may show when the countdown ends during a completion; the completion wins then.
    if (complete != nullptr && complete->activeInHierarchy()) {
        ended_ = completed_ = true;
        return fmt::format("level {} complete in {:.1f} s", level_, t);
    }
    if (fail != nullptr && fail->activeInHierarchy()) {
        ended_ = true;
        const eng::Text* reason = player->levelFailReason.get();
        return fmt::format("level {} failed after {:.1f} s: {}", level_, t, reason ? reason->text : std::string());
    }
    return std::nullopt;
}

std::string LevelResult::unfinishedLine() const {
    return fmt::format("level {} not finished after {:.1f} s", level_, lastSeen_ - startedAt_);
}

}  // namespace hr
