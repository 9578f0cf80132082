#pragma once
// What a fuzz target does when an input breaks a promise of the code under test: say which promise, show
// the input's size, and abort, so libFuzzer keeps the input as a crash and stops.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace hr::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "\nfuzz: %.*s", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, ": %.*s", static_cast<int>(detail.size()), detail.data());
    std::fputc('\n', stderr);
    std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view detail = {}) {
    if (!ok) broken(what, detail);
}

}  // namespace hr::fuzz
