#!/usr/bin/env bash
# Two builds' headless figures side by side, so a change's cost shows against the build it came from:
#
#   bench/compare.sh BASE_BUILD_DIR NEW_BUILD_DIR      (each a build folder: build/release, /tmp/x/build/release)
#
# Each round runs the base's benchmarks, then the new build's (the next round the other way round), so a
# machine that gets busier meanwhile slows both alike; each figure is then the median over the rounds, and
# its ratio new/base the median of the rounds' own ratios (under 1: the new build is faster or smaller).
#
# Figures:
#   bench NAME real_ms        bench/game_bench's time of each benchmark FILTER picks, and its counters
#                             (p50_us, p99_us: a frame's median and 99th percentile; times_real_time)
#   level N SCENE_load_ms      `haulroad --headless --level N --autopilot --stats`: building the gameplay
#   level N frame_ms_median    scene, a frame's median, all frames' time, the peak resident memory
#   level N frames_total_s
#   level N peak_memory_mb
#   level N instructions      with CALLGRIND=1: instructions the whole run executed under valgrind's
#                             callgrind (slow, but the same on a busy machine as on an idle one)
#
# Environment: ROUNDS (5), FILTER (a game_bench filter; default the scene build, level 3's frame and the
# ten levels' speed; empty: no game_bench), LEVELS (levels for the --stats runs, "3"), PIN (processors for taskset, e.g. 3 or
# 2,3: both builds run on the same ones), CALLGRIND (0).
set -euo pipefail

usage() { echo "usage: bench/compare.sh BASE_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
ROUNDS=${ROUNDS:-5}
FILTER=${FILTER-'BM_BuildGameplayScene|BM_LevelFrame/3/|BM_TenLevelsHeadlessSpeed'}
LEVELS=${LEVELS:-3}
PIN=${PIN:-}
CALLGRIND=${CALLGRIND:-0}
case $ROUNDS in '' | *[!0-9]* | 0) echo "compare: ROUNDS must be a whole number of at least 1" >&2; exit 2 ;; esac
for l in $LEVELS; do
    case $l in [1-9] | 10) ;; *) echo "compare: LEVELS holds '$l', not a level from 1 to 10" >&2; exit 2 ;; esac
done

builds=()
for dir in "$1" "$2"; do
    d=$(cd "$dir" 2>/dev/null && pwd) || { echo "compare: no build folder at '$dir'" >&2; exit 2; }
    [ -x "$d/haulroad" ] || { echo "compare: no haulroad in '$d' (build it first)" >&2; exit 2; }
    [ -x "$d/bench/game_bench" ] || { echo "compare: no bench/game_bench in '$d' (build it first)" >&2; exit 2; }
    builds+=("$d")
done
command -v python3 >/dev/null || { echo "compare: needs python3 for the summary" >&2; exit 2; }
if [ "$CALLGRIND" = 1 ]; then
    command -v valgrind >/dev/null || { echo "compare: CALLGRIND=1 needs valgrind" >&2; exit 2; }
fi
pin=()
[ -n "$PIN" ] && pin=(taskset -c "$PIN")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One round of one build: its figures appended to $work/figures.B as "round name value" lines.
measure() {
    local b=$1 round=$2 dir=${builds[$1]}
    local out="$work/figures.$b"
    if [ -n "$FILTER" ]; then
        "${pin[@]}" "$dir/bench/game_bench" --benchmark_filter="$FILTER" --benchmark_format=json \
            > "$work/bench.json" 2> "$work/bench.err" || { cat "$work/bench.err" >&2; exit 1; }
        python3 - "$work/bench.json" "$round" >> "$out" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
        "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name"}
for b in data.get("benchmarks", []):
    name = b["name"].replace(" ", "_")
    print(sys.argv[2], f"bench {name} real_ms", b["real_time"] * scale[b["time_unit"]])
    for k, v in b.items():
        if k not in skip and isinstance(v, (int, float)):
            print(sys.argv[2], f"bench {name} {k}", v)
EOF
    fi
    local level data
    for level in $LEVELS; do
        data=$(mktemp -d -p "$work")
        "${pin[@]}" "$dir/haulroad" --headless --level "$level" --autopilot --stats --data-dir "$data" \
            > "$work/level.txt" 2> "$work/level.err" || true
        awk -v r="$round" -v l="$level" '
            $1 == "scene_load_ms_max" { print r, "level " l " scene_load_ms", $2 }
            $1 == "frame_ms_median" || $1 == "frames_total_s" || $1 == "peak_memory_mb" { print r, "level " l " " $1, $2 }
        ' "$work/level.txt" >> "$out"
        if [ "$CALLGRIND" = 1 ]; then
            "${pin[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
                "$dir/haulroad" --headless --level "$level" --autopilot --data-dir "$data" \
                > /dev/null 2> "$work/cg.err" || true
            awk -v r="$round" -v l="$level" '/Collected :/ { print r, "level " l " instructions", $NF }' \
                "$work/cg.err" >> "$out"
        fi
        rm -rf "$data"
    done
}

for ((r = 1; r <= ROUNDS; ++r)); do
    if ((r % 2)); then order=(0 1); else order=(1 0); fi
    for b in "${order[@]}"; do measure "$b" "$r"; done
    echo "compare: round $r of $ROUNDS done" >&2
done

echo "# base ${builds[0]}"
echo "# new  ${builds[1]}"
echo "# $ROUNDS rounds, interleaved${PIN:+, on processors $PIN}; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work/figures.0" "$work/figures.1" <<'EOF'
import statistics, sys
def read(path):
    out = {}
    for line in open(path):
        parts = line.split()
        r, name, value = parts[0], " ".join(parts[1:-1]), float(parts[-1])
        out.setdefault(name, {})[r] = value
    return out
base, new = read(sys.argv[1]), read(sys.argv[2])
names = [n for n in base if n in new]
width = max([len(n) for n in names] + [6])
print(f"{'figure':<{width}} {'base':>12} {'new':>12} {'new/base':>9} {'(min':>7} {'max)':>6}")
for n in names:
    rounds = sorted(set(base[n]) & set(new[n]))
    ratios = [new[n][r] / base[n][r] for r in rounds if base[n][r] != 0]
    mb, mn = statistics.median(base[n].values()), statistics.median(new[n].values())
    if ratios:
        print(f"{n:<{width}} {mb:>12.4g} {mn:>12.4g} {statistics.median(ratios):>9.3f} {min(ratios):>7.3f} {max(ratios):>6.3f}")
    else:
        print(f"{n:<{width}} {mb:>12.4g} {mn:>12.4g} {'-':>9}")
EOF
