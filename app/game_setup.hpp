#pragma once
// What every run of the game needs before its first scene: the engine's systems, physics, the settings
// store, the platform services, and the game's scenes.
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"

namespace hr {

struct GameSetup {
    bool headless = true;
    std::string configFile;  // the ad units, the video network's game and the store page; empty: test values
    std::string dataDir;     // empty: the user's data directory
    eng::Prefs* store = nullptr;  // a store that outlives the run (scenarios, tests); else one is opened
    // Wires the links and the reachability of a real run; empty: the desktop's (the browser has its own).
    std::function<void(eng::Application&, eng::PlatformServices&)> platform;
    // Puts a layer over the store that openStoreAndSetUp opens (the browser copies each write to its
    // storage); the layer it returns must outlive the run. Empty: the store itself.
    std::function<eng::Prefs*(eng::Prefs&)> wrapStore;
};

// Opens the settings store for a data directory (or the default one); nullptr with a message on failure.
std::unique_ptr<eng::StorePrefs> openStore(const std::string& dataDir, eng::Log& log, std::string& error);

// Loads and checks the ten level files; on a bad one prints its message and returns false (the game does
// not start on it).
bool loadLevelsOrSay();

// The start that every run shares: opens the settings store of dataDir into setup.store, then sets the game
// up on app (or, when given, calls other instead, for runs of other scenes). A store that cannot be opened
// or a bad configuration file prints one line naming it and returns nullptr; the store lives as long as
// the returned pointer.
std::unique_ptr<eng::StorePrefs> openStoreAndSetUp(eng::Application& app, const std::string& dataDir, GameSetup setup,
                                                   const std::function<void(eng::Application&)>& other = {});

// Adds the systems and registers the scenes of a fresh application. Throws ads::ConfigError for a bad
// configuration file.
void setupGame(eng::Application& app, const GameSetup& setup);
// The ad manager's object, kept alive, as the splash scene would have made it (for runs that start in a
// level).
void makeAdManager(eng::Application& app);

// Forwards to a store owned elsewhere, so one store serves several runs.
class ForwardingPrefs : public eng::Prefs {
public:
    explicit ForwardingPrefs(eng::Prefs& to) : to_(to) {}
    int getInt(const std::string& k, int d) override { return to_.getInt(k, d); }
    void setInt(const std::string& k, int v) override { to_.setInt(k, v); }
    bool hasKey(const std::string& k) override { return to_.hasKey(k); }

private:
    eng::Prefs& to_;
};

}  // namespace hr
