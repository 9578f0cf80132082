#!/usr/bin/env bash
# Builds SDL2, SDL2_mixer and Bullet for WebAssembly from Debian's source packages, once, into a cache
# outside the checkout: $HR_WEB_CACHE, else ${XDG_CACHE_HOME:-$HOME/.cache}/haulroad-web. Each library
# lands in a folder named by its version and a hash of the flags it was built with, so a change of either
# builds it again and an unchanged one is reused at once (SDL2's configure alone takes minutes: every
# try-compile is a full emcc link). Prints the install prefix on its last line.
#
# emscripten's own ports download from the internet, which these machines do not reach; Debian's source
# packages come through apt from the same archive the machine already uses.
set -euo pipefail
export NODE_PATH=/usr/share/nodejs

cache="${HR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/haulroad-web}"
mkdir -p "$cache"
jobs="${HR_JOBS:-4}"

sdl_flags=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DCMAKE_BUILD_TYPE=Release)
mixer_flags=(-DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF
             -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
             -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF
             -DSDL2MIXER_VENDORED=OFF -DCMAKE_BUILD_TYPE=Release)
bullet_flags=(-DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF
              -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF
              -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DCMAKE_BUILD_TYPE=Release)

# The whole output first, then its first line: a reader that stops early (head -1) can break emcc's pipe,
# and under pipefail that fails the build at random.
emver="$(emcc --version)"
emver="${emver%%$'\n'*}"
emver="$(sed 's/.* \([0-9][0-9.]*\) .*/\1/' <<<"$emver")"
key() { printf '%s %s\n' "$emver" "$*" | sha256sum | cut -c1-12; }

# Source packages through a private apt list: the machine's own archive (URIs, suites, keyring), as deb-src.
fetch_source() {  # package -> prints the unpacked folder
  local pkg="$1" src="$cache/src" lists="$cache/apt-lists"
  mkdir -p "$src" "$lists/partial" "$cache/apt-sources"
  if ! ls "$src/$pkg"_*.orig.tar.* >/dev/null 2>&1; then
    local list="$cache/apt-sources/src.sources"
    if [ ! -s "$list" ]; then
      if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/*.sources >"$list"
      else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$cache/apt-sources/src.list"
        list="$cache/apt-sources/src.list"
      fi
    fi
    local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$cache/apt-sources"
                -o "Dir::State::Lists=$lists")
    apt-get "${opts[@]}" update -qq >&2
    (cd "$src" && apt-get "${opts[@]}" source --download-only "$pkg" >&2)
  fi
  local tarballs=("$src/$pkg"_*.orig.tar.*) tarball
  tarball="${tarballs[0]}"
  local dir="$src/$(basename "$tarball" | sed 's/\.orig\.tar\..*//')"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    tar xf "$tarball" -C "$dir" --strip-components=1
  fi
  echo "$dir"
}

version_of() { basename "$1" | sed 's/^[^_]*_//; s/+dfsg//'; }

# build NAME SOURCE PREFIX FLAGS...: configure, build and install unless PREFIX is complete.
build() {
  local name="$1" dir="$2" prefix="$3"
  shift 3
  [ -f "$prefix/.done" ] && return 0
  echo "web-deps: building $name for wasm into $prefix" >&2
  rm -rf "$prefix" "$prefix.build"
  emcmake cmake -S "$dir" -B "$prefix.build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$prefix.log" 2>&1 ||
    { tail -30 "$prefix.log" >&2; exit 1; }
  cmake --build "$prefix.build" -j"$jobs" >>"$prefix.log" 2>&1 || { tail -30 "$prefix.log" >&2; exit 1; }
  cmake --install "$prefix.build" >>"$prefix.log" 2>&1 || { tail -30 "$prefix.log" >&2; exit 1; }
  rm -rf "$prefix.build"
  touch "$prefix/.done"
}

sdl_src="$(fetch_source libsdl2)"
mixer_src="$(fetch_source libsdl2-mixer)"
bullet_src="$(fetch_source bullet)"

sdl_prefix="$cache/sdl2-$(version_of "$sdl_src")-$(key "${sdl_flags[@]}")"
build SDL2 "$sdl_src" "$sdl_prefix" "${sdl_flags[@]}" &
bullet_prefix="$cache/bullet-$(version_of "$bullet_src")-$(key "${bullet_flags[@]}")"
build Bullet "$bullet_src" "$bullet_prefix" "${bullet_flags[@]}" &
wait %1 || exit 1
wait %2 || exit 1
# The mixer is built against this SDL2, so its key holds SDL2's.
mixer_prefix="$cache/sdl2-mixer-$(version_of "$mixer_src")-$(key "${mixer_flags[@]}" "$sdl_prefix")"
build SDL2_mixer "$mixer_src" "$mixer_prefix" "${mixer_flags[@]}" \
  -DCMAKE_FIND_ROOT_PATH="$sdl_prefix" -DCMAKE_PREFIX_PATH="$sdl_prefix" -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2"

echo "$sdl_prefix;$mixer_prefix;$bullet_prefix"
