#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for SECONDS seconds on a copy of its corpus in fuzz/corpus/, so the repository's corpus stays as it is.
# Prints one line of figures per target and exits non-zero when any target finds a crash, a leak, undefined
# behaviour, a hang or runaway memory; what it found is kept in build/fuzz/findings/<target>/.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     SECONDS defaults to 60; targets: level_file settings ad_config scenario
set -euo pipefail
cd "$(dirname "$0")/.."

all=(level_file settings ad_config scenario)
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS] [TARGET...] (targets: ${all[*]})" >&2
  exit 2
fi
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz/run.sh: no target '$t' (targets: ${all[*]})" >&2; exit 2; }
done

# Longest input tried: a few times the largest real file of each kind. Level files stay at 4 KB: a route of
# 400 points that zigzags across the whole world (8 KB of text) is valid and takes seconds to sample here.
declare -A max_len=([level_file]=4096 [settings]=4096 [ad_config]=4096 [scenario]=4096)

HR_WITH_FUZZ=1 scripts/install-deps.sh
nice -n 10 cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz

# Scratch space in memory when there is some: the settings target writes and syncs a file for every input.
base="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work="$(mktemp -d "$base/hr-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings

figure() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

failed=()
for t in "${targets[@]}"; do
  dir="$work/$t"
  rm -rf "${findings:?}/$t"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  cp fuzz/corpus/"$t"/* "$dir/corpus/"
  rc=0
  # An eighth of the usual stack, so recursion that grows with the input overflows on inputs of a few
  # kilobytes, within reach of the fuzzer, instead of only on megabytes.
  ( ulimit -s 1024
    TMPDIR="$dir/tmp" UBSAN_OPTIONS=print_stacktrace=1 exec nice -n 10 "build/fuzz/fuzz/fuzz_$t" \
      -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" ) >"$dir/log" 2>&1 || rc=$?

  last="$(grep -E '^#[0-9]+.*cov: ' "$dir/log" | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")"
  result=ok
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
    result=FAILED
    failed+=("$t")
    mkdir -p "$findings/$t"
    cp "$dir/log" "$findings/$t/log"
    cp "$dir"/artifacts/* "$findings/$t/" 2>/dev/null || true
  fi
  echo "fuzz_$t seconds=$seconds runs=$(figure number_of_executed_units "$dir/log")" \
       "exec_per_s=$(figure average_exec_per_sec "$dir/log") cov=${cov:-?} ft=${ft:-?} corpus=${corp:-?}" \
       "peak_rss_mb=$(figure peak_rss_mb "$dir/log") result=$result"
  if [ "$result" = FAILED ]; then
    # The whole match first, then its head: head stopping early would break grep's pipe under pipefail.
    excerpt="$(grep -E -A 40 'ERROR:|^fuzz: |SUMMARY' "$dir/log" || true)"
    if [ -n "$excerpt" ]; then head -n 60 <<<"$excerpt" >&2; else tail -n 40 "$dir/log" >&2; fi
    for a in "$findings/$t"/*; do
      [ "$(basename "$a")" = log ] || echo "  reproduce: (ulimit -s 1024; build/fuzz/fuzz/fuzz_$t $a)" >&2
    done
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: found problems in: ${failed[*]} (see $findings/)" >&2
  exit 1
fi
