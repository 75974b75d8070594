#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any of them is missing.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-charts-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-context-dev
          libgl1-mesa-dev libqt6opengl6-dev fonts-dejavu-core fonts-urw-base35 clang lld)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
