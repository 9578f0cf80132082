#!/bin/sh
# The scenario stories played by the game built for node (./web.sh build), through the desktop's scenario
# tests. Exits 77 (a skip for ctest) when that build or node is missing.
tests="$1"
launcher="$2"
if [ ! -x "$launcher" ] || [ ! -f "$launcher.js" ] || ! command -v node >/dev/null 2>&1; then
  echo "skipped: no build for node at $launcher (./web.sh build makes it)"
  exit 77
fi
HR_EXE_UNDER_TEST="$launcher" exec "$tests" --gtest_filter='Scenario.*'
