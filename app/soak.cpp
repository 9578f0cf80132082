/*
 * Loads levels repeatedly in one Application and fails when routines, bodies or memory pile up.
 * The first phase reloads level 1 for a few frames at a time; the second has the autopilot drive
 * every level to its end. Leftovers are checked after each load or drive, memory growth and
 * completed drives once at the end. The result is an exit status, 0 or 1.
 */
#include "app/soak.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "app/drivers/autopilot.hpp"
#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/stats.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "game/state/cross_scene.hpp"

namespace hr {

namespace {

// Sets why only on failure, and only for the first problem found. An application without a physics
// system passes the second test.
bool clean(eng::Application& app, std::string& why) {
    if (app.scheduler().orphans() != 0) {
        why = "a routine outlived its scene";
        return false;
    }
    if (auto* p = app.system<eng::PhysicsSystem>(); p != nullptr && p->orphanBodies() != 0) {
        why = "a body outlived its object";
        return false;
    }
    return true;
}

}  // namespace

int runSoak(const SoakOptions& o) {
    if (!loadLevelsOrSay()) return 1;
    eng::Application app;
    GameSetup setup;
    setupGame(app, setup);
    makeAdManager(app);
    std::string why;

    // Restarts: the level loads again and again, as the restart button does.
    double base = 0;
    for (int i = 0; i < o.restarts; ++i) {
        // The last argument cycles through 1, 2, 3 so that successive loads differ.
        chooseLevel(app, 1, 1 + i % 3);
        app.loadScene(scenes::GameplayScene);
        for (int f = 0; f < 3; ++f) app.frame(1.0 / 60);
        if (!clean(app, why)) {
            std::printf("soak: FAILED after restart %d: %s\n", i + 1, why.c_str());
            return 1;
        }
        // Sampled once, after a warm-up: at i = 20, or at the last restart in a shorter run (i = 4
        // for five), which then shows almost no growth.
        if (i == std::min(20, o.restarts - 1)) base = RunStats::residentMegabytes();
    }
    // Without restarts there is no warm-up to measure from: the drives' growth is measured from their first
    // round, and the restarts grew by nothing.
    if (o.restarts == 0) base = RunStats::residentMegabytes();
    const double afterRestarts = RunStats::residentMegabytes();
    std::printf("soak: %d restarts, objects %zu, resident %.1f MB (after the first 20: %.1f MB)\n", o.restarts,
                app.liveObjects(), afterRestarts, base);

    // Drives: every level to its end, with the autopilot.
    double driveBase = afterRestarts;
    int completed = 0;
    for (int round = 0; round < o.drives; ++round) {
        for (int n = 1; n <= content::kLevelCount; ++n) {
            // Level 1 gets 2, 3, 1 over three rounds, so each level meets all three values.
            chooseLevel(app, n, 1 + (n + round) % 3);
            app.loadScene(scenes::GameplayScene);
            app.frame(1.0 / 60);
            // A new pilot and result for each level, so nothing carries over from the previous
            // drive.
            Autopilot pilot;
            LevelResult result(n);
            result.check(app);
            // The cap is 14,400 frames, 240 seconds of game time. A drive that reaches it is not
            // an error here, but it lowers the completed count tested at the end.
            for (int f = 0; f < 60 * 240 && !result.ended(); ++f) {
                pilot.beforeFrame(app);
                app.frame(1.0 / 60);
                result.check(app);
            }
            completed += result.completed() ? 1 : 0;
            if (!clean(app, why)) {
                std::printf("soak: FAILED in level %d of round %d: %s\n", n, round + 1, why.c_str());
                return 1;
            }
        }
        // The first round is the warm-up, so a single round measures next to no growth.
        if (round == 0) driveBase = RunStats::residentMegabytes();
    }
    const double end = RunStats::residentMegabytes();
    std::printf("soak: %d drives of ten levels, %d completed, resident %.1f MB (after the first round: %.1f MB)\n",
                o.drives, completed, end, driveBase);
    // Each phase is measured against its own base and the worse one counts: 80 to 83 MB, then 85
    // to 90 MB, gives 5, and the step from 83 to 85 is left out.
    const double growth = std::max(afterRestarts - base, end - driveBase);
    std::printf("soak_memory_growth_mb %.1f\n", growth);
    if (growth > o.memoryBoundMb) {
        std::printf("soak: FAILED: memory grew by %.1f MB (bound %.1f MB)\n", growth, o.memoryBoundMb);
        return 1;
    }
    // Tested after memory, so when both fail only the memory failure is printed.
    if (completed != o.drives * content::kLevelCount) {
        std::printf("soak: FAILED: %d of %d drives completed\n", completed, o.drives * content::kLevelCount);
        return 1;
    }
    std::printf("soak: ok\n");
    return 0;
}

}  // namespace hr
