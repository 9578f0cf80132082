#!/usr/bin/env bash
# The game in the browser. Installs what is missing (emscripten and the rest, with sudo when you are not
# root), builds SDL2, SDL2_mixer and Bullet for WebAssembly once (cached outside the checkout, see
# scripts/web-deps.sh), builds the game for the browser into build/web, serves it on 127.0.0.1 and prints
# the address.
#
#   ./web.sh            build, then serve on 127.0.0.1:${HR_WEB_PORT:-8080} until Ctrl-C
#   ./web.sh build      build only: the page (build/web) and the headless runs for node (build/web-node)
#   ./web.sh node ARGS  runs the headless game under node with ARGS (--scenario, --level N --autopilot, ...)
set -euo pipefail
cd "$(dirname "$0")"
export NODE_PATH=/usr/share/nodejs
jobs="${HR_JOBS:-4}"

pkgs=(emscripten nodejs cmake ninja-build python3 dpkg-dev xz-utils ca-certificates
      libfmt-dev nlohmann-json3-dev libcli11-dev libstb-dev fonts-dejavu-core)
# The tests' browser (ctest's BrowserPlay), for the builds CI and ./test.sh use.
[ "${1:-serve}" = build ] && pkgs+=(chromium chromium-driver python3-selenium)
missing=()
for p in "${pkgs[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

prefixes="$(scripts/web-deps.sh | tail -1)"

configure() {  # folder target window
  [ -f "$1/build.ninja" ] && grep -q "HR_WEB_PREFIXES:STRING=$prefixes\$" "$1/CMakeCache.txt" && return 0
  emcmake cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHR_WEB_TARGET="$2" -DHR_BUILD_WINDOW="$3" \
    -DHR_BUILD_TESTS=OFF -DHR_BUILD_BENCH=OFF -DHR_WEB_PREFIXES="$prefixes" >/dev/null
}

case "${1:-serve}" in
  node)
    shift
    configure build/web-node node OFF
    cmake --build build/web-node -j"$jobs" >/dev/null
    exec build/web-node/haulroad "$@"
    ;;
  build)
    configure build/web browser ON
    cmake --build build/web -j"$jobs"
    configure build/web-node node OFF
    cmake --build build/web-node -j"$jobs"
    ;;
  serve)
    configure build/web browser ON
    cmake --build build/web -j"$jobs"
    port="${HR_WEB_PORT:-8080}"
    echo "The game is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
    ;;
  *)
    echo "usage: ./web.sh [build | node ARGS...]" >&2
    exit 2
    ;;
esac
