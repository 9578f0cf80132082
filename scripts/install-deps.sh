#!/usr/bin/env bash
# Installs what Haulroad needs to build, test and run on Debian or Ubuntu. Installs nothing that is present.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config git
      libsdl2-dev libsdl2-mixer-dev libbullet-dev libepoxy-dev libstb-dev nlohmann-json3-dev
      libcli11-dev libfmt-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth libgl1-mesa-dri xdotool libx11-dev)
[ "${HR_WITH_FUZZ:-0}" = 1 ] && pkgs+=(clang libclang-rt-14-dev)
# The package's dependencies are worked out by dpkg-shlibdeps (dpkg-dev), which CPack runs after `file`.
[ "${HR_WITH_PACKAGING:-0}" = 1 ] && pkgs+=(file dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
