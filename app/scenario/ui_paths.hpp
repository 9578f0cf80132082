#pragma once
// How scenarios and snapshots name scene objects: the active scene's objects by their path from the scene
// root ("Canvas/MainPanel/Play"), the kept-alive ones with "DontDestroyOnLoad/" in front.
#include <string>
#include <string_view>

#include "engine/engine.hpp"

namespace hr::scenario {

constexpr std::string_view kKeptScenePrefix = "DontDestroyOnLoad/";

// Visits the active scene's objects, then the kept-alive ones, depth-first in child order.
template <class F>
void forEachSceneObject(eng::Application& app, F&& f) {
    if (app.hasActiveScene()) app.activeScene().forEachObject(f);
    app.persistentScene().forEachObject(f);
}

std::string snapshotPath(eng::Application& app, const eng::GameObject& o);

// The button a `press NAME` step means: the first one, in the order above, whose object name, path (with
// or without the kept-alive prefix) or binding is NAME and that is shown; else the first match at all
// (hidden), else nothing.
struct ButtonMatch {
    eng::Button* button = nullptr;
    bool shown = false;
};
ButtonMatch findButton(eng::Application& app, std::string_view name);

}  // namespace hr::scenario
