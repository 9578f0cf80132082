#!/usr/bin/env bash
# Holds a built package's Depends against what its executable loads: every shared library the executable
# names (its NEEDED entries), and the OpenGL libraries SDL and libepoxy open when the window opens, must
# come from a package the Depends lists. Prints the missing ones and exits 1; 0 when all are there.
# Usage: scripts/check-deb-depends.sh PACKAGE.deb
# Needs dpkg-deb and readelf, and the libraries installed here (it asks dpkg which package holds each).
set -euo pipefail
deb="${1:?usage: check-deb-depends.sh PACKAGE.deb}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
exe="$tmp/root/usr/bin/haulroad"
[ -x "$exe" ] || { echo "check-deb-depends: $deb holds no usr/bin/haulroad" >&2; exit 1; }

# The Depends field's package names, alternatives included, versions and architectures dropped.
declare -A listed=()
while read -r name; do
  [ -n "$name" ] && listed["$name"]=1
done < <(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:.*//' -e 's/[[:space:]]//g')

# Where the dynamic linker finds each library here, as ldd resolves it.
declare -A path=()
while read -r lib arrow where _; do
  [ "$arrow" = "=>" ] && path["$lib"]="$where"
done < <(ldd "$exe")

owner() {  # the package holding a library file, trying the path both with and without /usr (usrmerge)
  local p="$1" q
  for q in "$p" "$(readlink -f "$p")" "${p#/usr}" "/usr$p"; do
    dpkg -S "$q" 2>/dev/null | grep -v '^diversion' | head -n1 | sed -e 's/:.*//' && return 0
  done
  return 1
}

# Opened at run time, so in no NEEDED entry: where the dynamic linker's cache has them.
for lib in libGL.so.1 libEGL.so.1; do
  where=$(ldconfig -p | awk -v l="$lib" '$1 == l { print $NF; exit }')
  [ -n "$where" ] && path["$lib"]="$where"
done

missing=0
needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "check-deb-depends: no NEEDED entries read from $exe" >&2; exit 1; }
for lib in $needed libGL.so.1 libEGL.so.1; do
  where="${path[$lib]:-not}"
  if [ "$where" = "not" ]; then
    echo "check-deb-depends: $lib: not found on this machine" >&2
    missing=1
    continue
  fi
  pkg=$(owner "$where") || { echo "check-deb-depends: $lib ($where): no package holds it" >&2; missing=1; continue; }
  if [ -z "${listed[$pkg]:-}" ]; then
    echo "check-deb-depends: $lib comes from $pkg, which the package's Depends leaves out" >&2
    missing=1
  fi
done
exit $missing
