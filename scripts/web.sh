#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/ and serves it on http://127.0.0.1:8000/.
# Usage: scripts/web.sh [--build-only]
#
# The page needs the data directory, the fonts and the icon tool that the native build makes, the
# emscripten compiler from Debian, and the OPL emulator of Debian's adplug source package compiled
# to WebAssembly (fetched once with apt-get source and kept in build-web/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-web"
serve=1
for arg in "$@"; do
  case "$arg" in
    --build-only) serve=0 ;;
    *)
      echo "usage: scripts/web.sh [--build-only]" >&2
      exit 2
      ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# The native set-up and build: the data directory, the compiled catalogues and the generated
# font source.
"$top/scripts/setup.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" --target zzgame zzdata zigzaggo-tool zzcatalogues

if ! dpkg-query -W -f='${Status}' emscripten 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: emscripten"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    emscripten
fi
# Debian's emscripten tools look for their node modules (acorn) here, whichever node runs them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Sources of two libraries the page compiles in, the same releases as the native build links,
# from Debian's source packages through a source list of our own made from the system's package
# sources: adplug for the OPL emulator, zlib for the printed page's PDF.
fetch_source() {  # PACKAGE DIR CHECK-FILE
  local package=$1 dir=$2 check=$3
  [ -f "$dir/$check" ] && return 0
  local apt_dir="$out/apt"
  rm -rf "$apt_dir" "$dir"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/get"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >"$apt_dir/parts/$(basename "$f" .list)-src.list"
  done
  local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o APT::Sandbox::User="$(id -un)"
    -o Dir::State::Lists="$apt_dir/lists" -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" update -qq
  # The newest version first; one that a mirror does not hold falls back to the next.
  local version got=0
  for version in $(apt-cache "${apt_opts[@]}" showsrc "$package" | sed -n 's/^Version: //p'); do
    if (cd "$apt_dir/get" && apt-get "${apt_opts[@]}" source --download-only \
        "$package=$version" >/dev/null 2>&1); then
      got=1
      break
    fi
    rm -f "$apt_dir"/get/*
  done
  [ "$got" = 1 ] || { echo "cannot fetch the source of $package" >&2; return 1; }
  local tarball
  tarball=$(ls "$apt_dir"/get/"${package}"_*.orig.tar.* | head -n 1)
  mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  rm -rf "$apt_dir"
}
adplug_dir="$out/adplug"
zlib_dir="$out/zlib"
fetch_source adplug "$adplug_dir" src/fmopl.c
fetch_source zlib "$zlib_dir" deflate.c

emcmake cmake -G Ninja -S "$top/web" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DZZ_NATIVE_BUILD="$top/build" -DZZ_ADPLUG_SOURCE="$adplug_dir" -DZZ_ZLIB_SOURCE="$zlib_dir" -DZZ_SITE_DIR="$out/site" \
  >/dev/null
cmake --build "$out/cmake"

if [ "$serve" -eq 1 ]; then
  echo "Serving the game on http://127.0.0.1:8000/ (Ctrl+C ends)"
  exec python3 -m http.server --bind 127.0.0.1 8000 --directory "$out/site"
fi
