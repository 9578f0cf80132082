/*
 * Plays the game headless with seeded random input and stops at the first broken rule. One random
 * generator, one frame counter and one settings store span all the runs: when the game asks to
 * quit, a new application is built on the same store and play goes on, so saved progress has to
 * survive the restart. Each turn of the inner loop sets the input, runs one frame at 1/60 s and
 * then checks the rules.
 */
#include "app/monkey.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/game_setup.hpp"
#include "app/temp_dir.hpp"
#include "content/levels.hpp"
#include "engine/physics/physics.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/state/cross_scene.hpp"

namespace hr {

namespace {

// The active scene comes first, then the persistent one. The random draw is an index into this
// list, so its order is part of what a seed reproduces. Buttons without a UiRect are left out
// because the caller clicks the centre of that rectangle.
std::vector<eng::Button*> pressable(eng::Application& app) {
    std::vector<eng::Button*> out;
    auto visit = [&](eng::Scene& s) {
        s.forEachObject([&](eng::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            if (auto* b = o.getComponent<eng::Button>();
                b != nullptr && b->interactable && b->isActiveAndEnabled() && o.getComponent<eng::UiRect>())
                out.push_back(b);
        });
    };
    if (app.hasActiveScene()) visit(app.activeScene());
    visit(app.persistentScene());
    return out;
}

// Counts components, not objects, so two managers on one object give 2. Both scenes are searched,
// since a duplicate may sit in the active scene while the kept one is in the persistent scene.
std::size_t adManagers(eng::Application& app) {
    std::size_t n = 0;
    auto visit = [&](eng::Scene& s) {
        s.forEachObject([&](eng::GameObject& o) { n += o.getComponents<AdManager1>().size(); });
    };
    if (app.hasActiveScene()) visit(app.activeScene());
    visit(app.persistentScene());
    return n;
}

// Free mode chosen before any level: the per-level lookups of the level scripts fail, as they must.
bool allowedFault(eng::Application& app) {
    // Judged by where the game stands after the frame, not by what failed: with level 0 in the
    // gameplay scene, whatever faulted in that frame is let through.
    return app.activeSceneIndex() == scenes::GameplayScene && MainMenu::levelNo == 0;
}

}  // namespace

int runMonkey(const MonkeyOptions& o) {
    std::printf("monkey: seed %llu, %.0f s\n", static_cast<unsigned long long>(o.seed), o.seconds);
    std::fflush(stdout);
    if (!loadLevelsOrSay()) return 1;
    // Without --data-dir a fresh folder of this run's own, removed at the end: two runs of one seed at once
    // must not share (and delete) each other's store.
    std::optional<TempDir> ownDir;
    std::string error;
    const std::string dir = givenOrFreshDir(o.dataDir, "haulroad-monkey-", ownDir, error);
    eng::Log storeLog;
    // A file kept aside or a failed write is said; standard output is the monkey's own.
    storeLog.setEcho(stderr);
    storeLog.setErrorEcho(stderr);
    auto store = dir.empty() ? nullptr : openStore(dir, storeLog, error);
    if (!store) {
        std::fprintf(stderr, "haulroad: the settings store: %s\n", error.c_str());
        return 1;
    }

    std::mt19937_64 rng(o.seed);
    // The fraction of a frame is cut off: 0.99 s makes 59.4, so 59 frames. With 0 seconds the loop
    // is never entered and the run ends as ok.
    const long total = static_cast<long>(o.seconds * 60);
    long frame = 0;
    int runs = 0, presses = 0, loads = 0;
    // The floor for the "levels" check below; a store given with --data-dir may start above 0.
    std::int32_t levels = store->getInt(progress::kLevelsKey, 0);
    auto fail = [&](const std::string& what) {
        std::printf("monkey: FAILED at frame %ld of run %d: %s (reproduce with --monkey --seed %llu --seconds %.0f)\n",
                    frame, runs, what.c_str(), static_cast<unsigned long long>(o.seed), o.seconds);
        std::fflush(stdout);
        return 1;
    };

    while (frame < total) {
        // A run of the application; "yes" ends it, and the player starts the game again.
        ++runs;
        eng::Application app;
        GameSetup setup;
        setup.headless = true;
        setup.store = store.get();
        setup.configFile = o.config;
        setupGame(app, setup);
        app.start(scenes::SplashScene);
        std::uint64_t faults = app.faultCount();
        std::size_t sceneLoads = app.sceneLoads();
        int holdBack = 0;
        while (frame < total && !app.quitRequested()) {
            eng::InputSystem& in = eng::input();
            std::uniform_int_distribution<int> pick(0, 99);
            // New input is drawn on every fourth frame. Out of 100 draws, about 45 press a button,
            // 5 hold back, 25 drive, 10 tilt, 7 send a key and 8 click anywhere.
            if (frame % 4 == 0) {
                const int r = pick(rng);
                if (r < 45) {
                    auto buttons = pressable(app);
                    if (!buttons.empty()) {
                        eng::Button* b = buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(rng)];
                        eng::ui().click(b->gameObject().getComponent<eng::UiRect>()->screenRect().center());
                        ++presses;
                    }
                } else if (r < 50) {
                    // Holds for 1 to 20 frames: a draw of 99 gives 1 + 19 = 20. A new draw
                    // replaces what is left of the old hold.
                    holdBack = 1 + pick(rng) % 20;
                } else if (r < 75) {
                    std::uniform_real_distribution<float> u(-1, 1);
                    eng::DriveCommand c;  // drawn in this order: throttle, steer, brake
                    c.throttle = u(rng);
                    c.steer = u(rng);
                    c.brake = std::max(0.0f, u(rng));
                    in.setDrive(eng::DriveSeat::Script, c);
                } else if (r < 85) {
                    std::uniform_real_distribution<float> u(-1, 1);
                    in.setAcceleration({u(rng), 0, -1});
                } else if (r < 92) {
                    in.keyDown();
                } else {
                    std::uniform_real_distribution<float> u(0, 1280), v(0, 720);
                    eng::ui().click({u(rng), v(rng)});
                }
            }
            // Set before the count goes down, so holdBack = 1 holds the key for exactly one frame.
            in.setBackKey(holdBack > 0);
            if (holdBack > 0) --holdBack;

            app.frame(1.0 / 60);
            ++frame;

            // What must always hold.
            if (app.quitRequested()) break;
            const float ts = app.timeScale();
            if (ts != 0.0f && ts != 1.0f) return fail(fmt::format("time scale {}", ts));
            if (adManagers(app) != 1) return fail(fmt::format("{} ad managers", adManagers(app)));
            eng::GameObject* registered = nullptr;
            // The count alone would accept a single manager in the active scene, so the registered
            // one must also belong to the persistent scene.
            if (AdManager1* m = AdManager1::instance.get()) registered = &m->gameObject();
            if (registered == nullptr || &registered->scene() != &app.persistentScene())
                return fail("the registered ad manager is not the one kept alive");
            const std::int32_t now = store->getInt(progress::kLevelsKey, 0);
            if (now < levels) return fail(fmt::format("\"levels\" went down from {} to {}", levels, now));
            if (now < 0 || now > 11) return fail(fmt::format("\"levels\" is {}", now));
            levels = now;
            if (app.faultCount() != faults) {
                if (!allowedFault(app)) {
                    const auto lines = app.log().since(0);
                    std::string last;
                    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                        if (it->level == eng::LogLevel::Error) {
                            last = it->text;
                            break;
                        }
                    return fail("a scene fault: " + last);
                }
                // An accepted fault moves the mark; otherwise the next frame outside free mode
                // would be failed for it.
                faults = app.faultCount();
            }
            if (app.sceneLoads() != sceneLoads) {
                sceneLoads = app.sceneLoads();
                ++loads;
                if (app.scheduler().orphans() != 0) return fail("a routine outlived its scene");
            }
            // Looked at on every 30th frame, twice a game second, and skipped when there is no
            // physics system.
            if (auto* p = app.system<eng::PhysicsSystem>(); p != nullptr && frame % 30 == 0 && p->orphanBodies() != 0)
                return fail("a body outlived its object");
        }
    }
    std::printf("monkey: ok: %ld frames, %d runs, %d presses, %d scene loads, \"levels\" %d\n", frame, runs, presses,
                loads, levels);
    return 0;
}

}  // namespace hr
