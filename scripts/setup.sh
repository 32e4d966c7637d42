#!/usr/bin/env bash
# Installs what the game needs to build and run on Debian 12, when it is missing.
# Usage: scripts/setup.sh [--test]   (--test also installs what only the tests need)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libadplug-dev libpng-dev zlib1g-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format
  xvfb xauth sox
)

# Test-only packages: a print spooler that the printing tests start on their own port, and the
# PDF renderer that checks the printed pages. Playing never needs them.
test_packages=(
  cups cups-client poppler-utils
)
if [ "${1:-}" = --test ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
