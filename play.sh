#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"
for a in "$@"; do
  if [ "$a" = "--help" ] || [ "$a" = "-h" ]; then
    # The help answers at once: the built game's own, or, before the first build, its copy in docs/ (a
    # test holds the two the same).
    if [ -x build/release/haulroad ]; then exec ./build/release/haulroad --help; fi
    sed '2s|^Usage: haulroad|Usage: ./play.sh|' docs/haulroad-help.txt
    echo
    echo "The game is not built yet: ./play.sh without --help installs what is missing and builds it first"
    echo "(about ten minutes on a fresh machine, most of it fetching packages), then opens the window."
    exit 0
  fi
done
scripts/install-deps.sh
cmake --preset release >/dev/null
# Only the game: the tests and benchmarks are test.sh's.
cmake --build --preset release --target haulroad
exec ./build/release/haulroad "$@"
