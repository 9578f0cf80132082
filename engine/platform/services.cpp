/*
 * Looks both services up in the current application on each call, and records an address before
 * the opener can refuse it.
 */
#include "engine/platform/services.hpp"

#include "engine/core/application.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {

PlatformServices& platform() { return Application::current().service<PlatformServices>("eng::platform()"); }

Prefs& prefs() { return Application::current().service<Prefs>("eng::prefs()"); }

bool PlatformServices::openURL(const std::string& url) {
    opened_.push_back(url);
    return opener ? opener(url) : true;
}

}  // namespace eng
