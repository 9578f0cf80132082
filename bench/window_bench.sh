#!/usr/bin/env bash
# The windowed figures: the game under Xvfb at 1280 x 720 on llvmpipe with two threads, as a player without
# a GPU meets it. Prints one `name value` a line, each the median of RUNS runs.
#
#   bench/window_bench.sh [BINARY [BINARY...]]     (default: build/release/haulroad)
#
# With several binaries (this branch and the main it came from, say) their runs are interleaved, run 1 of
# each, then run 2 of each, so a machine that gets busier meanwhile slows them alike; each binary's figures
# are then printed under a `# binary PATH` line.
#
# Figures:
#   first_frame_ms        from the start of main to the first frame on screen (the game's own clock)
#   start_to_exit_ms      exec to exit of a run of one frame (process start-up, linking, the first frame, exit)
#   menu_fps              frames a second in the menu over MENU_SECONDS (1000 / the median frame time)
#   menu_memory_mb        resident memory once the menu has drawn for a second
#   level_frame_ms_median, level_frame_ms_p99, level_frame_ms_max
#                         level LEVEL under the autopilot, start to finish
#   level_peak_memory_mb  peak resident memory over that run
#
# Environment: RUNS (5), LEVEL (3), MENU_SECONDS (20), LP_NUM_THREADS (2), BENCH_ARGS (added to every run,
# for instance --render-scale 1).
set -euo pipefail

RUNS=${RUNS:-5}
LEVEL=${LEVEL:-3}
MENU_SECONDS=${MENU_SECONDS:-20}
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run of the game in its own X server and settings store; its --stats lines go to $out. With a
# number of seconds > 0 the run is stopped then as a player closing the window would (SIGINT is SDL's
# quit event), so it still prints its figures.
run() {
    local bin=$1 out=$2 seconds=$3
    shift 3
    local data
    data=$(mktemp -d -p "$work")
    # shellcheck disable=SC2086 # BENCH_ARGS is a list of options
    xvfb-run -a -s '-screen 0 1280x720x24' bash -c '
        out=$1; seconds=$2; bin=$3; shift 3
        stop=()
        [ "$seconds" -gt 0 ] && stop=(timeout -s INT "$seconds")
        start=$(date +%s%N)
        "${stop[@]}" "$bin" "$@" > "$out" 2>/dev/null || true
        end=$(date +%s%N)
        echo "wall_ms $(( (end - start) / 1000000 ))" >> "$out"
    ' _ "$out" "$seconds" "$bin" --data-dir "$data" --stats --no-vsync ${BENCH_ARGS:-} "$@"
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

        run "$b" "$d/menu.$r" "$MENU_SECONDS"
        median=$(value frame_ms_median "$d/menu.$r")
        [ -n "$median" ] && echo "menu_fps $(awk -v m="$median" 'BEGIN { printf "%.1f", 1000 / m }')" >> "$d/figures"
        echo "menu_memory_mb $(value menu_memory_mb "$d/menu.$r")" >> "$d/figures"

        run "$b" "$d/level.$r" 0 --level "$LEVEL" --autopilot
        for k in frame_ms_median frame_ms_p99 frame_ms_max; do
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
