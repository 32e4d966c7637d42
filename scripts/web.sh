#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/ and serves it on http://127.0.0.1:8000/.
# Usage: scripts/web.sh [--build-only]
#
# The page needs the data directory and the fonts that the native build makes, the emscripten
# compiler from Debian, and the OPL emulator of Debian's adplug source package compiled to
# WebAssembly (fetched once with apt-get source and kept in build-web/).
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

# The native set-up and build: the data directory and the generated font source.
"$top/scripts/setup.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" --target zzgame zzdata

if ! dpkg-query -W -f='${Status}' emscripten 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: emscripten"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    emscripten
fi
# Debian's emscripten tools look for their node modules (acorn) here, whichever node runs them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The OPL emulator: the same adplug release as the native library, from Debian's source package,
# through a source list of our own made from the system's package sources.
adplug_dir="$out/adplug"
if [ ! -f "$adplug_dir/src/fmopl.c" ]; then
  apt_dir="$out/apt"
  rm -rf "$apt_dir" "$adplug_dir"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/get"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >"$apt_dir/parts/$(basename "$f" .list)-src.list"
  done
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o APT::Sandbox::User="$(id -un)"
    -o Dir::State::Lists="$apt_dir/lists" -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" update -qq
  (cd "$apt_dir/get" && apt-get "${apt_opts[@]}" source --download-only adplug >/dev/null)
  tarball=$(ls "$apt_dir"/get/adplug_*.orig.tar.* | head -n 1)
  mkdir -p "$adplug_dir"
  tar -xf "$tarball" -C "$adplug_dir" --strip-components=1
  rm -rf "$apt_dir"
fi

emcmake cmake -G Ninja -S "$top/web" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DZZ_NATIVE_BUILD="$top/build" -DZZ_ADPLUG_SOURCE="$adplug_dir" -DZZ_SITE_DIR="$out/site" \
  >/dev/null
cmake --build "$out/cmake"

if [ "$serve" -eq 1 ]; then
  echo "Serving the game on http://127.0.0.1:8000/ (Ctrl+C ends)"
  exec python3 -m http.server --bind 127.0.0.1 8000 --directory "$out/site"
fi
