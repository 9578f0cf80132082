/*
 * Ties each scene's index and name to its build function in one table of calls.
 */
#include "content/scenes.hpp"

#include "content/gameplay_scene.hpp"
#include "content/menu_scene.hpp"
#include "content/splash_scene.hpp"
#include "game/state/cross_scene.hpp"

namespace content {

// The builders are handed over as functions, not called here.
void registerScenes(eng::Application& app) {
    app.registerScene(scenes::SplashScene, "SplashScene", buildSplashScene);
    app.registerScene(scenes::MenuScene, "MenuScene", buildMenuScene);
    app.registerScene(scenes::GameplayScene, "GameplayScene", buildGameplayScene);
}

}  // namespace content
