#!/usr/bin/env bash
# The figure that says whether a person at the screen can finish the levels: for each level, how many of
# N seeded drives by the screen-only driver (it sees only the drawn frames and presses the player's keys)
# finish with the cargo, and the time they have to spare on the level's starting clock. Each drive runs in
# its own window under its own Xvfb display at the fixed frame step, so a seed is the same drive every time.
#
#   bench/screen_drives.sh [--seeds N] [--levels "1 2 3"] [--jobs J] [--window WxH] [--exe PATH] [--keep DIR]
#
# Defaults: 20 seeds (1 to 20), all ten levels, 6 drives at once, a 640x360 window (the driver reads the
# edge lines and the speedometer's digits well there, and a frame costs a quarter of 1280x720), the release
# build. A drive takes about its game time or more on the software renderer, so the full table is some
# 200 drives of one to four minutes: give it the cores. Prints one line per drive as it ends, then the table.
# --keep DIR keeps each drive's log (and the core file of a drive that died) in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=20
levels="1 2 3 4 5 6 7 8 9 10"
jobs=6
window=640x360
exe=build/release/haulroad
keep=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screen_drives: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$seeds" =~ ^[1-9][0-9]*$ ]] || { echo "screen_drives: --seeds wants a positive whole number, not '$seeds'" >&2; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "screen_drives: --jobs wants a positive whole number, not '$jobs'" >&2; exit 2; }
[[ "$window" =~ ^[0-9]+x[0-9]+$ ]] || { echo "screen_drives: --window wants WxH, not '$window'" >&2; exit 2; }
for l in $levels; do
  [[ "$l" =~ ^([1-9]|10)$ ]] || { echo "screen_drives: no level '$l' (1 to 10)" >&2; exit 2; }
done
[[ -x "$exe" ]] || { echo "screen_drives: no game at '$exe' (build it first, or give --exe)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "screen_drives: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${keep:-$work/drives}"
mkdir -p "$out"

# One drive: its result line (or what went wrong) into $out/L-S.txt, then a line on standard output.
drive() {
  local level="$1" seed="$2" exe="$3" window="$4" out="$5" work="$6" keep="$7"
  local data="$work/data-$level-$seed" log="$out/$level-$seed.log"
  # One thread of the software renderer a drive: the drives run side by side instead.
  # xvfb-run -a picks a free display number, but two started at once can pick the same one: the one that
  # loses cannot open its window, and tries again a moment later.
  # A drive that dies leaves what shows where: its log line-buffered up to the end (the game's lines, not
  # only the shell's "Segmentation fault"), and with --keep its core file beside the log.
  local cores="$work/cores-$level-$seed" try status=0
  for try in 1 2 3 4 5; do
    rm -rf "$cores"
    mkdir -p "$cores"
    status=0
    # (stdbuf preloads a library of its own: an AddressSanitizer build given as --exe is told that is fine.)
    (cd "$cores" && ulimit -c unlimited 2>/dev/null
     export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
     LP_NUM_THREADS=1 exec xvfb-run -a -s '-screen 0 1920x1080x24' \
      stdbuf -oL -eL "$exe" --data-dir "$data" --window "$window" \
      --fixed-step --no-vsync --level "$level" --screen-driver --seed "$seed") >"$log" 2>&1 || status=$?
    grep -q "cannot open the window" "$log" || break
    rm -rf "$data"
    sleep "$((RANDOM % 5 + 1))"
  done
  local core
  core="$(find "$cores" -maxdepth 1 -name 'core*' -type f | head -n1)"
  if [[ -n "$core" && -n "$keep" ]]; then
    mv "$core" "$out/$level-$seed.core"
    echo "core file: $out/$level-$seed.core (gdb $exe $out/$level-$seed.core)" >>"$log"
  fi
  rm -rf "$cores"
  local line
  line="$(grep -m1 -E "^level $level (complete|failed)" "$log" || true)"
  [[ -n "$line" ]] || line="level $level gave no result (status $status, $(grep -v '^core file:' "$log" | tail -n1 | tr -d '\n'))"
  echo "$line" >"$out/$level-$seed.txt"
  echo "seed $seed: $line"
  rm -rf "$data"
}
export -f drive

for l in $levels; do
  for s in $(seq 1 "$seeds"); do echo "$l $s"; done
done | xargs -P "$jobs" -n 2 bash -c 'drive "$6" "$7" "$1" "$2" "$3" "$4" "$5"' _ "$exe" "$window" "$out" "$work" "$keep"

# The limits the levels' clocks start from (the clock shows them as a level begins; timer pickups add to
# them, so a level with pickups has a little more to spare than this says).
limits=(0 140 174 153 230 152 110 156 230 152 110)
echo
echo "screen-only drives: $seeds seeds a level, window $window, $(basename "$exe") at $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
printf '%-6s %9s %7s %22s  %s\n' level finished share "spare s (min/median)" "failures"
for l in $levels; do
  n=0 ok=0 spares="" fails=""
  for s in $(seq 1 "$seeds"); do
    f="$out/$l-$s.txt"
    [[ -f "$f" ]] || continue
    n=$((n + 1))
    line="$(cat "$f")"
    if [[ "$line" =~ complete\ in\ ([0-9.]+)\ s ]]; then
      ok=$((ok + 1))
      spares="$spares $(awk -v lim="${limits[$l]}" -v t="${BASH_REMATCH[1]}" 'BEGIN { printf "%.1f", lim - t }')"
    else
      reason="${line#*: }"
      [[ "$line" == *"gave no result"* ]] && reason="$line"  # its own words may hold a colon ("free(): ...")
      fails="$fails|$reason"
    fi
  done
  share=$(awk -v a="$ok" -v b="$n" 'BEGIN { if (b > 0) printf "%.0f %%", 100 * a / b; else printf "-" }')
  spare="-"
  if [[ -n "$spares" ]]; then
    spare=$(echo "$spares" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f / %.1f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
  fi
  summary=$(echo "$fails" | tr '|' '\n' | sed '/^$/d' | sort | uniq -c | sort -rn | awk '{ c = $1; $1 = ""; printf "%s%d x%s", (NR > 1 ? "; " : ""), c, $0 }')
  printf '%-6s %9s %7s %22s  %s\n' "$l" "$ok/$n" "$share" "$spare" "$summary"
done
