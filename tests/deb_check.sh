#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its dependencies were computed from the
# programs, installs it with apt-get as a player would, starts the installed game from another
# folder, and removes the package again. This changes the system: it runs only as root, and
# only where the package is not installed already; otherwise it unpacks the package into a
# scratch folder and starts the game from there.
# Usage: tests/deb_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: deb_check.sh BUILD_DIR}" && pwd)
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

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/zigzaggo_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng16 libadplug libc6; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib"
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q '\./usr/bin/zigzaggo$' "$work/contents" || fail "no /usr/bin/zigzaggo in the package"
grep -q '\./usr/share/zigzaggo/dots.pow$' "$work/contents" || fail "no data in the package"

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null &&
   ! dpkg-query -W -f='${Status}' zigzaggo 2>/dev/null | grep -q "install ok installed"; then
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install"; }
  [ -x /usr/bin/zigzaggo ] || fail "apt-get installed no /usr/bin/zigzaggo"
  bash "$here/play_installed.sh" /usr/bin/zigzaggo /usr/share/zigzaggo
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zigzaggo >/dev/null
  installed=0
  [ ! -e /usr/bin/zigzaggo ] || fail "apt-get remove left /usr/bin/zigzaggo"
  echo "the package installed, played and was removed"
else
  dpkg-deb -x "$deb" "$work/root"
  bash "$here/play_installed.sh" "$work/root/usr/bin/zigzaggo" "$work/root/usr/share/zigzaggo"
  echo "the package was unpacked and played (not installed: not root, or installed already)"
fi
