/*
 * Creation starts a routine that sleeps, then switches scene, so frames keep running meanwhile.
 */
#include "game/frontend/ads_script.hpp"

#include "game/state/cross_scene.hpp"

void AdsScript::awake() {
    startRoutine(Loading());
}

eng::Routine AdsScript::Loading() {
    co_await eng::waitSeconds(kSplashSeconds);
    app().loadScene(scenes::MenuScene);
}
