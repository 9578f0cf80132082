// The cost of the runtime itself: per-frame steps of many components, and many waiting routines.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"

using namespace eng;

namespace {

struct Ticker : Component {
    int n = 0;
    void update() override { ++n; }
};

// The routine reads seconds anew on each pass, so a value set before it starts already governs the
// first wait.
struct Sleeper : Component {
    double seconds = 1;
    Routine run() {
        for (;;) co_await waitSeconds(seconds);
    }
};

void BM_FrameWithComponentUpdates(benchmark::State& state) {
    Application app;
    const int count = static_cast<int>(state.range(0));
    app.registerScene(0, "bench", [count](Scene& s) {
        for (int i = 0; i < count; ++i) s.create("o").addComponent<Ticker>();
    });
    app.start(0);
    // An untimed frame first, so one-time work done in it stays out of the measurement.
    app.frame(1.0 / 60);
    for (auto _ : state) app.frame(1.0 / 60);
    // Elapsed time divided by iterations and by count, held in seconds: 50 us a frame over 10,000
    // components gives 5e-9.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponentUpdates)->Arg(10000);

// 10,000 routines wait; in each frame 100 of them come due (deadlines spread over 100 frames).
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    Application app;
    const int count = static_cast<int>(state.range(0));
    // Filled while the scene is built; the loop below indexes it, so app.start must come first.
    std::vector<Sleeper*> sleepers;
    app.registerScene(0, "bench", [&](Scene& s) {
        auto& o = s.create("o");
        for (int i = 0; i < count; ++i) sleepers.push_back(&o.addComponent<Sleeper>());
    });
    app.start(0);
    const double frame = 1.0 / 64;  // exact in binary, so deadlines fall cleanly on frames
    for (int i = 0; i < count; ++i) {
        sleepers[static_cast<std::size_t>(i)]->seconds = frame * 100;
        sleepers[static_cast<std::size_t>(i)]->startRoutine(sleepers[static_cast<std::size_t>(i)]->run());
        // A frame after each 100 starts staggers the deadlines: 10,000 routines form 100 batches
        // one frame apart, and each waits 100 frames (1.5625 s), so the batches come due in turn.
        if (i % 100 == 99) app.frame(frame);
    }
    for (auto _ : state) app.frame(frame);
    // Divides by all the waiting routines, not just the 100 that wake in a frame.
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
