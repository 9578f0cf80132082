#!/usr/bin/env bash
# The Debian package's Depends against what its executable loads (scripts/check-deb-depends.sh): the
# package scripts/package.sh wrote passes, and the same package with the Depends a packing without
# dpkg-shlibdeps wrote (the font alone) is refused, naming a library it links and the OpenGL it opens.
# Skips (77) without dpkg-deb or without a built package: CI runs scripts/package.sh before the tests.
# Usage: deb_depends_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
command -v dpkg-deb >/dev/null || { echo "skipped: no dpkg-deb"; exit 77; }
debs=("$build"/haulroad_*.deb)
[ -f "${debs[0]}" ] || { echo "skipped: no package in $build (scripts/package.sh makes it)"; exit 77; }
deb="${debs[0]}"
check="$src/scripts/check-deb-depends.sh"

"$check" "$deb" || { echo "FAIL: $deb: its Depends leave out a library"; exit 1; }
echo "ok: $deb depends on $(dpkg-deb -f "$deb" Depends)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/pkg"
dpkg-deb -R "$deb" "$tmp/pkg"
sed -i 's/^Depends:.*/Depends: fonts-dejavu-core/' "$tmp/pkg/DEBIAN/control"
dpkg-deb -Znone -b "$tmp/pkg" "$tmp/font-only.deb" >/dev/null
if out=$("$check" "$tmp/font-only.deb" 2>&1); then
  echo "FAIL: a package depending on the font alone passed the check"
  exit 1
fi
grep -q "libfmt.so.* comes from libfmt" <<<"$out" || { echo "FAIL: the refusal does not name libfmt: $out"; exit 1; }
grep -q "libGL.so.1 comes from libgl1" <<<"$out" || { echo "FAIL: the refusal does not name libGL: $out"; exit 1; }
echo "ok: the font-only package is refused: $(head -n1 <<<"$out")"
