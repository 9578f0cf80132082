#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs the tests.
# With "asan" as the argument, the same with AddressSanitizer and UndefinedBehaviorSanitizer; with "tsan",
# the tests of the parts with threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-release}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
