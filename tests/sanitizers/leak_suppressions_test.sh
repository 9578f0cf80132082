#!/usr/bin/env bash
# The leak checker's suppressions (lsan.supp) hide the D-Bus library's own leak and nothing of ours:
# the fixture meeting the session bus leaks inside libdbus (shown without the suppressions), passes with
# them, and a leak of its own still fails the run. Usage: leak_suppressions_test.sh FIXTURE SUPPRESSIONS
set -uo pipefail
fixture="$1" supp="$2"
# D-Bus's autolaunch runs, and leaks, under any X display name, answering or not; no session bus is named.
run() { env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=127.0.0.1:99 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
          LSAN_OPTIONS="$1" "$fixture" "$2" 2>&1; }

out=$(run "" system); status=$?
[ "$status" -eq 77 ] && { echo "skipped: $out"; exit 77; }
if [ "$status" -eq 0 ]; then
  echo "skipped: the D-Bus library leaks nothing here any more; its suppression may go"
  exit 77
fi
grep -q "libdbus-1.so" <<<"$out" || { echo "FAIL: the leak without suppressions is not D-Bus's:"; echo "$out"; exit 1; }
echo "ok: without the suppressions the library's leak fails the run"

out=$(run "suppressions=$supp" system) || { echo "FAIL: D-Bus's leak is not suppressed:"; echo "$out"; exit 1; }
echo "ok: with them it passes"

if out=$(run "suppressions=$supp" ours); then
  echo "FAIL: a leak of ours passed under the suppressions"
  exit 1
fi
grep -q "leakOfOurs" <<<"$out" || { echo "FAIL: the report does not name our leak:"; echo "$out"; exit 1; }
echo "ok: a leak of ours still fails the run, named: $(grep -m1 'leakOfOurs' <<<"$out" | sed 's/^ *//')"
