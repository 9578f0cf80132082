// The game's own costs, headless: a frame of each level driven by the autopilot (scripts, routines,
// physics, UI model; no drawing), building the gameplay scene, a cold start to the first frame, and what
// hidden levels cost a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/drivers/autopilot.hpp"
#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "content/gameplay_world.hpp"
#include "content/levels.hpp"
#include "game/state/cross_scene.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    std::unique_ptr<eng::Application> app = std::make_unique<eng::Application>();
    hr::Autopilot pilot;
    explicit Run(int level) {
        hr::GameSetup setup;
        hr::setupGame(*app, setup);
        hr::makeAdManager(*app);
        hr::chooseLevel(*app, level, 1);
        app->start(scenes::GameplayScene);
    }
    void restart(int level) {
        hr::chooseLevel(*app, level, 1);
        app->loadScene(scenes::GameplayScene);
        app->frame(1.0 / 60);
        pilot = hr::Autopilot{};
    }
};

void percentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// One frame of level N while the autopilot drives it; a finished level starts again (not timed).
void BM_LevelFrame(benchmark::State& state) {
    content::loadLevels();
    const int level = static_cast<int>(state.range(0));
    Run run(level);
    std::vector<double> us;
    for (auto _ : state) {
        if (run.app->timeScale() == 0) {
            state.PauseTiming();
            run.restart(level);
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        run.pilot.beforeFrame(*run.app);
        run.app->frame(1.0 / 60);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    percentiles(state, us);
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 10)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Level 1's frame with ten levels in the scene, then with only level 1's content built.
void BM_Level1FrameByLevelsInScene(benchmark::State& state) {
    content::loadLevels();
    content::setOnlyLevelBuilt(state.range(0) == 10 ? 0 : 1);
    Run run(1);
    content::setOnlyLevelBuilt(0);
    std::vector<double> us;
    for (auto _ : state) {
        if (run.app->timeScale() == 0) {
            state.PauseTiming();
            content::setOnlyLevelBuilt(state.range(0) == 10 ? 0 : 1);
            run.restart(1);
            content::setOnlyLevelBuilt(0);
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        run.pilot.beforeFrame(*run.app);
        run.app->frame(1.0 / 60);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    percentiles(state, us);
}
BENCHMARK(BM_Level1FrameByLevelsInScene)->Arg(10)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Building and activating the gameplay scene with all ten levels.
void BM_BuildGameplayScene(benchmark::State& state) {
    content::loadLevels();
    Run run(1);
    for (auto _ : state) {
        hr::chooseLevel(*run.app, 1 + static_cast<int>(state.iterations() % 10), 1);
        run.app->loadScene(scenes::GameplayScene);
        run.app->frame(1.0 / 60);  // the load happens at the end of this frame
    }
}
BENCHMARK(BM_BuildGameplayScene)->Unit(benchmark::kMillisecond)->Iterations(20);

// A fresh run of the application to its first frame in the splash scene (the process-wide data of the
// levels and the assets are made by the first iteration; the process's own cold start is in --stats).
void BM_StartToFirstFrame(benchmark::State& state) {
    content::loadLevels();
    for (auto _ : state) {
        eng::Application app;
        hr::GameSetup setup;
        hr::setupGame(app, setup);
        app.start(scenes::SplashScene);
        app.frame(1.0 / 60);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The ten levels driven by the autopilot at fixed 1/60 s frames: game seconds per real second.
void BM_TenLevelsHeadlessSpeed(benchmark::State& state) {
    content::loadLevels();
    double game = 0, real = 0;
    for (auto _ : state) {
        for (int n = 1; n <= content::kLevelCount; ++n) {
            Run run(n);
            hr::LevelResult result(n);
            result.check(*run.app);
            const auto t0 = Clock::now();
            for (int f = 0; f < 60 * 240 && !result.ended(); ++f) {
                run.pilot.beforeFrame(*run.app);
                run.app->frame(1.0 / 60);
                result.check(*run.app);
            }
            real += std::chrono::duration<double>(Clock::now() - t0).count();
            game += run.app->time().time;
        }
    }
    state.counters["times_real_time"] = game / real;
}
BENCHMARK(BM_TenLevelsHeadlessSpeed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
