#!/usr/bin/env bash
# Installs the Debian packages Kadenzo needs when they are missing.
# Usage: install-deps.sh run|test. As root it runs apt-get; otherwise it
# prints the one command to run and fails.
set -euo pipefail

run_packages=(cmake g++ make pkg-config libsdl2-dev libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont
  libjack-jackd2-dev libasound2-dev libsystemd-dev libpng-dev zlib1g-dev console-setup-linux ableton-link-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  jackd2 xvfb xauth xdotool midicsv aubio-tools fluidsynth sox openttd-openmsx stress-ng ccache iproute2 util-linux lld
  desktop-file-utils shared-mime-info libglib2.0-bin)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Kadenzo needs these Debian packages. Please run:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
