// What the platform services cost: the HUD formats its counters every frame, the menu trims and lower-cases
// every command word, and the level-complete panel writes the unlock progress once per level.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/base/log.hpp"
#include "engine/platform/settings.hpp"
#include "engine/text/text.hpp"

namespace {

void BM_Format00(benchmark::State& state) {
    double t = 140.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::format00(t));
        t = t > 0 ? t - 0.0167 : 140.0;
    }
}
BENCHMARK(BM_Format00);

void BM_FormatFloat(benchmark::State& state) {
    float v = 0.1234567f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::formatFloat(v));
        v += 0.001f;
    }
}
BENCHMARK(BM_FormatFloat);

void BM_TrimAndLowerCommandWord(benchmark::State& state) {
    const std::string word = "\u00a0 Level10 \t";
    for (auto _ : state) benchmark::DoNotOptimize(eng::toLowerAscii(eng::trimView(word)));
}
BENCHMARK(BM_TrimAndLowerCommandWord);

void BM_ParseInt32(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eng::parseInt32(" 140 "));
}
BENCHMARK(BM_ParseInt32);

// One durable write (temporary file, fsync, rename, directory fsync): the price of storing the progress.
void BM_SettingsWrite(benchmark::State& state) {
    std::string templ = (std::filesystem::temp_directory_path() / "hr_bench_XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    eng::Log log;
    {
        eng::SettingsStore store(templ, log);
        std::int32_t level = 0;
        for (auto _ : state) benchmark::DoNotOptimize(store.setInt("levels", ++level));
    }
    std::filesystem::remove_all(templ);
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
