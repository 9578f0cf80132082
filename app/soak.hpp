#pragma once
// The soak run: a level restarted many times, and all ten levels driven by the autopilot again and
// again, checking that memory stays flat and that nothing of an earlier scene stays alive.
#include <string>

namespace hr {

struct SoakOptions {
    int restarts = 1000;  // restarts of level 1
    int drives = 100;     // drives through all ten levels
    double memoryBoundMb = 16;  // growth allowed after the first round
};

int runSoak(const SoakOptions& o);

}  // namespace hr
