#include "engine/platform/services.hpp"

#include "engine/core/application.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {

PlatformServices& platform() {
    Application& app = Application::current();
    if (auto* s = app.system<PlatformServices>()) return *s;
    return app.addSystem<PlatformServices>();
}

Prefs& prefs() {
    Application& app = Application::current();
    if (auto* s = app.system<Prefs>()) return *s;
    return app.addSystemAs<Prefs, MemoryPrefs>();
}

bool PlatformServices::openURL(const std::string& url) {
    opened_.push_back(url);
    return opener ? opener(url) : true;
}

}  // namespace eng
