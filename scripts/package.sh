#!/usr/bin/env bash
# Builds the game and its Debian package (build/release/haulroad_<version>_<arch>.deb): the executable,
# the level files, a desktop entry and an icon. Install it with: sudo apt install ./build/release/haulroad_*.deb
# Installs what is missing first (the build's own needs, and file and dpkg-dev, which CPack uses to find
# the libraries the package depends on); a package whose Depends misses a library the game loads is
# deleted, not left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
HR_WITH_PACKAGING=1 scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target haulroad
rm -f build/release/haulroad_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/haulroad_*.deb)
if ! scripts/check-deb-depends.sh "$deb"; then
  rm -f "$deb"
  echo "package.sh: $deb left out: its dependencies are incomplete" >&2
  exit 1
fi
echo "$deb"
