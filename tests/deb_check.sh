#!/usr/bin/env bash
# Checks the Debian package built by scripts/package.sh: its dependencies were computed from the
# programs and it holds the game, its data, manual pages and icons where Debian puts them; then
# installs it with apt-get as a player would, starts the installed game from another folder, and
# removes the package again. This changes the system: it runs only as root, and only where the
# package is not installed already; otherwise it unpacks the package into a scratch folder and
# starts the game from there.
# Usage: tests/deb_check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "${1:?usage: deb_check.sh PACKAGE.deb}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zigzaggo >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Installed-Size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
for lib in libsdl2 libpng16 libadplug libc6; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib"
done
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for f in usr/games/zigzaggo usr/games/zigzaggo-tool usr/games/zigzaggo-script \
         usr/share/zigzaggo/dots.pow usr/share/zigzaggo/TITLE.TNY \
         usr/share/man/man6/zigzaggo.6.gz usr/share/man/man6/zigzaggo-tool.6.gz \
         usr/share/man/man6/zigzaggo-script.6.gz \
         usr/share/icons/hicolor/scalable/apps/zigzaggo.svg \
         usr/share/icons/hicolor/16x16/apps/zigzaggo.png \
         usr/share/applications/zigzaggo.desktop \
         usr/share/doc/zigzaggo/copyright usr/share/doc/zigzaggo/changelog.Debian.gz; do
  grep -qx "\./$f" "$work/contents" || fail "no /$f in the package"
done
! grep -q '^\./usr/bin/' "$work/contents" || fail "a program in /usr/bin, not /usr/games"

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null &&
   ! dpkg-query -W -f='${Status}' zigzaggo 2>/dev/null | grep -q "install ok installed"; then
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install"; }
  [ -x /usr/games/zigzaggo ] || fail "apt-get installed no /usr/games/zigzaggo"
  bash "$here/play_installed.sh" /usr/games/zigzaggo /usr/share/zigzaggo
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zigzaggo >/dev/null
  installed=0
  [ ! -e /usr/games/zigzaggo ] || fail "apt-get remove left /usr/games/zigzaggo"
  echo "the package installed, played and was removed"
else
  dpkg-deb -x "$deb" "$work/root"
  bash "$here/play_installed.sh" "$work/root/usr/games/zigzaggo" "$work/root/usr/share/zigzaggo"
  echo "the package was unpacked and played (not installed: not root, or installed already)"
fi
