/*
 * Brings an application to the point where its first scene can load, and turns bad level files, a
 * store that cannot be opened and a bad ad configuration into one line on stderr and a false or
 * null result. openStoreAndSetUp opens the store, passes a plain pointer to it through setup, and
 * runs setupGame, which puts in the store, engine, physics, platform services, ads and scenes in
 * that order. The caller must hold the returned store for as long as app uses it, since
 * ForwardingPrefs keeps only a reference.
 */
#include "app/game_setup.hpp"

#include <cstdio>

#include "content/levels.hpp"
#include "content/scenes.hpp"
#include "game/ads/ad_manager1.hpp"
#include "packages/ads/ads_system.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/links.hpp"
#include "engine/platform/network.hpp"
#include "engine/platform/services.hpp"

namespace hr {

// Only a LevelFileError becomes false; an exception of another type passes through to the caller.
bool loadLevelsOrSay() {
    try {
        content::loadLevels();
        return true;
    } catch (const content::LevelFileError& e) {
        std::fprintf(stderr, "haulroad: %s\n", e.what());
        return false;
    }
}

std::unique_ptr<eng::StorePrefs> openStore(const std::string& dataDir, eng::Log& log, std::string& error) {
    eng::DataDirResult dir = dataDir.empty() ? eng::defaultDataDir() : eng::ensureDirectory(dataDir);
    if (!dir.ok()) {
        error = dir.error;
        return nullptr;
    }
    return std::make_unique<eng::StorePrefs>(dir.path, log);
}

std::unique_ptr<eng::StorePrefs> openStoreAndSetUp(eng::Application& app, const std::string& dataDir, GameSetup setup,
                                                   const std::function<void(eng::Application&)>& other) {
    std::string error;
    auto store = openStore(dataDir, app.log(), error);
    if (!store) {
        std::fprintf(stderr, "haulroad: the settings store: %s\n", error.c_str());
        return nullptr;
    }
    // Replaces any store the caller had set. setup was taken by value, so the caller's own copy
    // does not change.
    setup.store = setup.wrapStore ? setup.wrapStore(*store) : store.get();
    // This path skips setupGame, so other must add the systems and scenes it needs itself.
    if (other) {
        other(app);
        return store;
    }
    try {
        setupGame(app, setup);
    } catch (const ads::ConfigError& e) {
        std::fprintf(stderr, "haulroad: %s\n", e.what());
        return nullptr;
    }
    return store;
}

void setupGame(eng::Application& app, const GameSetup& setup) {
    // The store first, so the engine's systems do not put one for the run only in its place.
    if (setup.store != nullptr && !app.system<eng::Prefs>()) app.addSystemAs<eng::Prefs, ForwardingPrefs>(*setup.store);
    eng::installEngineSystems(app);
    if (!app.system<eng::PhysicsSystem>()) app.addSystem<eng::PhysicsSystem>();
    auto& services = app.system<eng::PlatformServices>() ? *app.system<eng::PlatformServices>()
                                                         : app.addSystem<eng::PlatformServices>();
    if (!setup.headless && setup.platform) {
        setup.platform(app, services);
    } else if (!setup.headless) {
        // A real run hands links to the desktop's opener (http and https only, one argument, no shell).
        auto opener = std::make_shared<eng::SystemLinkOpener>(app.log());
        // The lambda holds a shared_ptr by value, so the opener lives as long as the function
        // stored in services.
        services.opener = [opener](const std::string& url) { return opener->openLink(url); };
        auto net = std::make_shared<eng::SystemNetworkStatus>(app.log());
        services.reachable = [net] { return net->reachable(); };
    } else {
        // Headless runs record the call instead, and are offline.
        services.opener = [&app](const std::string& url) {
            const eng::LinkCheck c = eng::checkWebLink(url);
            if (!c.ok) app.log().errorf("refused to open the link: {}", c.reason);
            return c.ok;
        };
    }
    // Without a file name the defaults of AdConfig apply and nothing is read.
    const ads::AdConfig config = setup.configFile.empty() ? ads::AdConfig{} : ads::loadConfig(setup.configFile);
    ads::installAdsSystem(app, config);
    content::registerScenes(app);
}

void makeAdManager(eng::Application& app) {
    // Does nothing when a manager already exists, so a run that has one does not get a second.
    if (AdManager1::instance) return;
    auto& o = app.persistentScene().create("AdManager");
    o.addComponent<AdManager1>();
}

}  // namespace hr
