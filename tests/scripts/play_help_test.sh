#!/usr/bin/env bash
# ./play.sh --help before the game is built: the game's help at once (its copy in docs/), a line saying
# that a plain ./play.sh builds first, status 0, and nothing installed or built. Usage: play_help_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/docs" "$tmp/scripts"
cp "$src/play.sh" "$tmp/"
cp "$src/docs/haulroad-help.txt" "$tmp/docs/"
# Were it to install or build, these would say so.
printf '#!/bin/sh\necho INSTALLED; exit 1\n' > "$tmp/scripts/install-deps.sh"
chmod +x "$tmp/scripts/install-deps.sh"
for flag in --help -h; do
  out=$(PATH="/usr/bin:/bin" "$tmp/play.sh" --level 3 "$flag")
  grep -q "^Usage: ./play.sh \[OPTIONS\]" <<<"$out" || { echo "FAIL ($flag): no usage line: $out"; exit 1; }
  grep -q -- "--autopilot" <<<"$out" || { echo "FAIL ($flag): the options are missing"; exit 1; }
  grep -q "The game is not built yet" <<<"$out" || { echo "FAIL ($flag): no word of the build"; exit 1; }
  ! grep -q INSTALLED <<<"$out" || { echo "FAIL ($flag): it ran the install script"; exit 1; }
  [ ! -e "$tmp/build" ] || { echo "FAIL ($flag): it built"; exit 1; }
done
echo "ok: ./play.sh --help answers before any build"
