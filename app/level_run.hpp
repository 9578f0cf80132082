#pragma once
// A run that goes straight into a level, as if the menu had chosen it, and says how the level ended.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace hr {

// Watches a level started directly and makes its result line once: "level 3 complete in 97.4 s" or
// "level 3 failed after 41.3 s: you fell down in water." — when time first stops with a result panel shown, with the
// game time since the level began.
class LevelResult {
public:
    explicit LevelResult(int level) : level_(level) {}
    // Call once after the level's scene is started and after every frame; returns the line the first
    // time the level has ended.
    std::optional<std::string> check(eng::Application& app);
    bool ended() const { return ended_; }
    bool completed() const { return completed_; }
    // The line of a run that stops before the level has ended: "level 3 not finished after 20.0 s", with
    // the game time the level ran (up to when its scene was last seen, if the run left it).
    std::string unfinishedLine() const;

private:
    int level_;
    std::size_t loads_ = 0;
    double startedAt_ = 0;
    double lastSeen_ = 0;
    bool ended_ = false;
    bool completed_ = false;
};

// Sets the cross-scene state the path through the splash and the menu would have left.
void chooseLevel(eng::Application& app, int level, int truck);

// Starts a run: straight into the level (level > 0) with the ad manager the splash would have made, or
// from the splash scene. `result` starts counting the level's time.
void startRun(eng::Application& app, int level, int truck, LevelResult& result);

}  // namespace hr
