#!/usr/bin/env bash
# Sets up, builds and runs the game inside its data directory, in the desktop's language (the
# catalogues of po/ are built with it, into build/locale/ where the game finds them). Options are
# passed to the game (scripts/run.sh --help lists them).
#
# The build keeps quiet: its output goes to build/run-build.log, one line says so when there is
# something to build, and what failed is shown from the log when the build fails. A start with nothing
# to build shows only what the game itself prints.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
log="$build/run-build.log"
"$top/scripts/setup.sh"

build_game() {
  # The first time, the build folder is set up; after that the build sets itself up again
  # whenever the build's own files change.
  if [ ! -f "$build/build.ninja" ]; then cmake --preset default -S "$top"; fi
  cmake --build "$build" --target zigzaggo zzdata zzcatalogues
}

# Every line of the build goes to the log; the first line that is more than the build's look at
# its source folders says there is work to do.
log_build() {
  local line said=0
  : >"$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [ "$said" = 0 ] &&
      ! [[ "$line" =~ ^(\[[0-9/]+\]\ Re-checking\ globbed\ directories|ninja:\ no\ work\ to\ do) ]]; then
      echo "Building Zig-Zaggo (the first time takes a few minutes)..."
      said=1
    fi
  done
}

mkdir -p "$build"
if ! build_game 2>&1 | log_build; then
  # What failed and why, without the steps that went on beside it; else the log's end.
  if grep -q '^FAILED: ' "$log"; then
    sed -n '/^FAILED: /,$p' "$log" | grep -v '^\[[0-9]*/[0-9]*\] ' | head -n 40 >&2
  else
    tail -n 30 "$log" >&2
  fi
  echo "The build failed; all its output is in $log" >&2
  exit 1
fi
cd "$build/data"
exec "$build/bin/zigzaggo" "$@"
