#!/usr/bin/env bash
# Level 1 finished by touch: the screen-only driver's two thumbs on the on-screen pedals and steering
# buttons (--screen-driver --touch), once in the game's window under Xvfb at the fixed frame step (a seed is
# the same drive every time) and once in headless Chromium on a touch-emulating page
# (?level=1&screendriver&seed=S&touch, bench/touch_drive.py). Prints each result line and its time.
#
#   bench/touch_drive.sh [--seed S] [--window WxH] [--exe PATH] [--site DIR] [--no-browser]
#
# Defaults: seed 1, 640x360 (the window and the page), build/release/haulroad, build/web/site (./web.sh
# build). A drive takes minutes on the software renderer: CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
seed=1
window=640x360
exe=build/release/haulroad
site=build/web/site
browser=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --site) site="$2"; shift 2 ;;
    --no-browser) browser=0; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "touch_drive: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$seed" =~ ^[0-9]{1,9}$ ]] || { echo "touch_drive: --seed wants a whole number, not '$seed'" >&2; exit 2; }
[[ "$window" =~ ^[0-9]{3,4}x[0-9]{3,4}$ ]] || { echo "touch_drive: --window wants WxH, not '$window'" >&2; exit 2; }
[[ -x "$exe" ]] || { echo "touch_drive: no game at '$exe' (build it first, or give --exe)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "touch_drive: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
start=$(date +%s)
LP_NUM_THREADS=1 xvfb-run -a -s '-screen 0 1920x1080x24' "$exe" --data-dir "$work/data" --window "$window" \
  --fixed-step --no-vsync --level 1 --screen-driver --touch --seed "$seed" >"$work/window.log" 2>&1 || status=$?
line="$(grep -m1 -E '^level 1 (complete|failed)' "$work/window.log" || echo "no result ($(tail -n1 "$work/window.log"))")"
echo "window $window, seed $seed, by touch: $line (real $(( $(date +%s) - start )) s)"
if [[ $browser = 1 ]]; then
  /usr/bin/python3 bench/touch_drive.py "$site" "$seed" 1800 "$window" || status=$?
fi
exit "$status"
