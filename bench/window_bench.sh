#!/usr/bin/env bash
# The windowed figures: the game under Xvfb at 1280 x 720 (or SIZE) on llvmpipe with two threads, as a
# player without a GPU meets it. Prints one `name value` a line, each the median of RUNS runs.
#
#   bench/window_bench.sh [BINARY [BINARY...]]     (default: build/release/haulroad)
#
# With several binaries (this branch and the main it came from, say) their runs are interleaved, run 1 of
# each, then run 2 of each, so a machine that gets busier meanwhile slows them alike; each binary's figures
# are then printed under a `# binary PATH` line.
#
# Figures:
#   first_frame_ms        from the start of main to the first frame drawn (the game's own clock)
#   first_pixels_ms       from the exec to the first picture on the X screen, seen from outside the game
#                         (bench/first_pixels polling the screen; - without that helper)
#   start_to_exit_ms      exec to exit of a run of one frame (process start-up, linking, the first frame, exit)
#   menu_fps              frames a second in the menu once it is drawn (1000 / the median of the menu's own
#                         frame times over MENU_SECONDS, the splash before it left out; - from a build that
#                         does not print them)
#   menu_frame_ms_p99
#   menu_memory_mb        resident memory once the menu has drawn for a second
#   level_frame_ms_median, level_frame_ms_p99, level_frame_ms_max
#                         level LEVEL under the autopilot, start to finish
#   level_frame_ms_max_after_first
#                         the level's worst frame after its first (which uploads the scene)
#   level_peak_memory_mb  peak resident memory over that run
#
# Environment: RUNS (5), LEVEL (3), MENU_SECONDS (20), SIZE (1280x720: the screen and the window),
# PIN (cores for the X server and the game, as taskset takes them; none by default), LP_NUM_THREADS (2),
# FIRST_PIXELS (the helper; default build/release/bench/first_pixels), BENCH_ARGS (added to every run, for
# instance --render-scale 1).
set -euo pipefail

RUNS=${RUNS:-5}
LEVEL=${LEVEL:-3}
MENU_SECONDS=${MENU_SECONDS:-20}
SIZE=${SIZE:-1280x720}
PIN=${PIN:-}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1

here=$(cd "$(dirname "$0")/.." && pwd)
bins=("$@")
[ ${#bins[@]} -gt 0 ] || bins=("$here/build/release/haulroad")
for b in "${bins[@]}"; do
    [ -x "$b" ] || { echo "window_bench: no executable at $b" >&2; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "window_bench: needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 2; }
[[ $SIZE =~ ^[0-9]+x[0-9]+$ ]] || { echo "window_bench: SIZE must be WxH, not '$SIZE'" >&2; exit 2; }
pin=()
if [ -n "$PIN" ]; then
    [[ $PIN =~ ^[0-9,-]+$ ]] || { echo "window_bench: PIN must be a core list for taskset (0-5, 2,4), not '$PIN'" >&2; exit 2; }
    pin=(taskset -c "$PIN")
fi
first_pixels=${FIRST_PIXELS:-$here/build/release/bench/first_pixels}
[ -x "$first_pixels" ] || first_pixels=

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run of the game in its own X server (its screen black, so a first picture shows) and settings
# store; its --stats lines go to $out. With a number of seconds > 0 the run is stopped then as a player
# closing the window would (SIGINT is SDL's quit event), so it still prints its figures; with "pixels" it
# is watched by the first-picture helper, which stops it so once its picture is up.
run() {
    local bin=$1 out=$2 seconds=$3
    shift 3
    local data
    data=$(mktemp -d -p "$work")
    # shellcheck disable=SC2086 # BENCH_ARGS is a list of options
    "${pin[@]}" xvfb-run -a -s "-screen 0 ${SIZE}x24 -br" bash -c '
        out=$1; seconds=$2; watch=$3; bin=$4; shift 4
        stop=()
        if [ "$seconds" = pixels ]; then
            stop=("$watch" --stop --timeout 30)
        elif [ "$seconds" -gt 0 ]; then
            stop=(timeout -s INT "$seconds")
        fi
        start=$(date +%s%N)
        "${stop[@]}" "$bin" "$@" > "$out" 2>/dev/null || true
        end=$(date +%s%N)
        echo "wall_ms $(( (end - start) / 1000000 ))" >> "$out"
    ' _ "$out" "$seconds" "$first_pixels" "$bin" --data-dir "$data" --stats --no-vsync --window "$SIZE" ${BENCH_ARGS:-} "$@"
    rm -rf "$data"
}

value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

for ((r = 1; r <= RUNS; ++r)); do
    for i in "${!bins[@]}"; do
        b=${bins[$i]}
        d="$work/bin$i"
        mkdir -p "$d"
        run "$b" "$d/start.$r" 0 --frames 1
        echo "first_frame_ms $(value first_frame_ms "$d/start.$r")" >> "$d/figures"
        echo "start_to_exit_ms $(value wall_ms "$d/start.$r")" >> "$d/figures"

        if [ -n "$first_pixels" ]; then
            run "$b" "$d/pixels.$r" pixels
            echo "first_pixels_ms $(value first_pixels_ms "$d/pixels.$r")" >> "$d/figures"
        else
            echo "first_pixels_ms" >> "$d/figures"
        fi

        run "$b" "$d/menu.$r" "$MENU_SECONDS"
        median=$(value menu_frame_ms_median "$d/menu.$r")
        if [ -n "$median" ]; then
            echo "menu_fps $(awk -v m="$median" 'BEGIN { printf "%.1f", 1000 / m }')" >> "$d/figures"
        else
            echo "menu_fps" >> "$d/figures"
        fi
        echo "menu_frame_ms_p99 $(value menu_frame_ms_p99 "$d/menu.$r")" >> "$d/figures"
        echo "menu_memory_mb $(value menu_memory_mb "$d/menu.$r")" >> "$d/figures"

        run "$b" "$d/level.$r" 0 --level "$LEVEL" --autopilot
        for k in frame_ms_median frame_ms_p99 frame_ms_max frame_ms_max_after_first; do
            echo "level_$k $(value $k "$d/level.$r")" >> "$d/figures"
        done
        echo "level_peak_memory_mb $(value peak_memory_mb "$d/level.$r")" >> "$d/figures"
    done
done

for i in "${!bins[@]}"; do
    [ ${#bins[@]} -gt 1 ] && echo "# binary ${bins[$i]}"
    # The median of each figure over the runs; a figure a binary does not print shows as -.
    awk '
        { if (!($1 in seen)) { seen[$1] = 1; names[++n] = $1 } if (NF >= 2) v[$1] = v[$1] " " $2 }
        END {
            for (j = 1; j <= n; ++j) {
                k = names[j]
                m = split(v[k], a, " ")
                if (m == 0) { print k, "-"; continue }
                for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
                print k, (m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2)
            }
        }' "$work/bin$i/figures"
done
