#!/usr/bin/env bash
# Makes the Debian source package of the tree as it stands (without .git and the build folders):
# the upstream tarball, the .dsc and its debian tarball, and the unpacked source tree
# OUT/zigzaggo-VERSION that dpkg-buildpackage builds. Prints the source tree's path.
# Usage: scripts/source-package.sh OUT    (OUT is made if missing)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: source-package.sh OUT}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
name="zigzaggo-${version%-*}"
rm -rf "${out:?}/$name"
mkdir "$out/$name"
tar -C "$top" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
  tar -C "$out/$name" -xf -
tar -C "$out" --exclude="$name/debian" -cJf "$out/zigzaggo_${version%-*}.orig.tar.xz" "$name"
(cd "$out" && dpkg-source -b "$name") >"$out/source.log" 2>&1 ||
  { cat "$out/source.log" >&2; echo "FAIL: dpkg-source" >&2; exit 1; }
echo "$out/$name"
