#!/usr/bin/env bash
# Builds the game and its Debian package (build/release/haulroad_<version>_<arch>.deb): the executable,
# the level files, a desktop entry and an icon. Install it with: sudo apt install ./build/release/haulroad_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target haulroad
(cd build/release && cpack -G DEB >/dev/null)
ls build/release/haulroad_*.deb
