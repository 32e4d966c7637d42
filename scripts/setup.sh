#!/usr/bin/env bash
# Installs what is missing on Debian 12: what building and playing the game need, and with
# --test also what the tests, benchmarks, fuzzing and packaging checks need.
# Usage: scripts/setup.sh [--test]
set -euo pipefail

# Building and playing; SDL2_image lets zigzaggo-tool read the drawings pictures are made from.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libadplug-dev libpng-dev zlib1g-dev console-setup-linux gettext
  libsdl2-image-dev
)

# Tests, benchmarks, fuzzing, the Debian package's build and checks (scripts/package.sh, and
# scripts/chroot-build.sh on clean systems made by debootstrap) and the
# checks of the installed game; a print spooler that the printing tests start on their own port
# and the PDF renderer that checks the printed pages; xdotool and xwd drive and photograph the
# window under the virtual display, a sound server with a null sink lets the window's sound be
# checked and measured as on a desktop, and another children's program is the idle benchmark's
# peer. Playing never needs them.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format clang-tidy-14
  xvfb xauth sox xdotool x11-apps python3 tuxpaint pulseaudio pulseaudio-utils
  desktop-file-utils appstream dpkg-dev file
  debhelper lintian man-db debootstrap
  cups cups-client poppler-utils
)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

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
