#!/usr/bin/env bash
# Builds the Debian package as a packager does: dpkg-buildpackage -us -uc -b in a clean copy of
# the source (the tests run in dh_auto_test), then lintian --pedantic on the package and on the
# source package, failing on any error or warning. The packages, the .changes and lintian's
# report land in build-deb/.
# Usage: scripts/package.sh      (DEB_BUILD_OPTIONS=nocheck skips the tests; parallel=N, default: every core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --test
out="$top/build-deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

src=$("$top/scripts/source-package.sh" "$work")

options=${DEB_BUILD_OPTIONS:-}
case " $options " in *" parallel="*) ;; *) options="${options:+$options }parallel=$(nproc)" ;; esac
(cd "$src" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  { tail -n 80 "$work/build.log"; echo "FAIL: dpkg-buildpackage (the whole log: $out/build.log)";
    mkdir -p "$out"; cp "$work/build.log" "$out/"; exit 1; }

rm -rf "$out"
mkdir -p "$out"
cp "$work/build.log" "$work"/zigzaggo*.deb "$work"/zigzaggo_*.changes "$work"/zigzaggo_*.buildinfo \
  "$work"/zigzaggo_*.dsc "$work"/zigzaggo_*.tar.xz "$out/"
"$top/scripts/lintian.sh" "$out"/zigzaggo_*.changes "$out"/zigzaggo_*.dsc | tee "$out/lintian.txt"
echo "package: $(ls "$out"/zigzaggo_*.deb); lintian found no error or warning"
