/*
 * Names scene objects by path and finds buttons by those names; the order of the walk settles
 * which of several equal matches is returned.
 */
#include "app/scenario/ui_paths.hpp"

namespace hr::scenario {

std::string snapshotPath(eng::Application& app, const eng::GameObject& o) {
    if (&o.scene() == &app.persistentScene()) return std::string(kKeptScenePrefix) + o.path();
    return o.path();
}

ButtonMatch findButton(eng::Application& app, std::string_view name) {
    ButtonMatch firstHidden;
    ButtonMatch shown;
    forEachSceneObject(app, [&](eng::GameObject& o) {
        // The walk runs to its end, but once a shown match is held, the remaining objects are
        // passed over.
        if (shown.button != nullptr || o.destroyed()) return;
        auto* b = o.getComponent<eng::Button>();
        if (b == nullptr) return;
        const bool match =
            o.name() == name || b->binding == name || o.path() == name || snapshotPath(app, o) == name;
        if (!match) return;
        if (o.activeInHierarchy())
            shown = {b, true};
        else if (firstHidden.button == nullptr)
            firstHidden = {b, false};
    });
    return shown.button != nullptr ? shown : firstHidden;
}

}  // namespace hr::scenario
