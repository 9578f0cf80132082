#pragma once
// The seeded random-input stress run: every few frames it presses a random shown, interactable button,
// holds the back key, drives, tilts or changes lane, through every scene; after every frame it checks
// what must always hold. The same seed gives the same run.
#include <cstdint>
#include <string>

namespace hr {

struct MonkeyOptions {
    std::uint64_t seed = 1;
    double seconds = 60;  // of game frames at the fixed frame time
    std::string dataDir;  // the settings store; empty: a fresh temporary one
    std::string config;
};

// Prints the seed, then either "monkey: ok ..." with a summary, or the first broken rule with the frame
// and the seed to reproduce it. Returns 0 when every check held.
int runMonkey(const MonkeyOptions& o);

}  // namespace hr
