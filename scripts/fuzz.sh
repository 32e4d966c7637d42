#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short time on its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
"$top/scripts/setup.sh" --test
cmake --preset fuzz -S "$top" >/dev/null
cmake --build "$top/build-fuzz"
# A failing input is kept in build-fuzz/findings/ (the work folder is removed), and an undefined
# behaviour report shows where it happened.
findings="$top/build-fuzz/findings"
mkdir -p "$findings"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
for target in "$top"/build-fuzz/bin/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  corpus="$top/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  # Targets that read a file keep it in a folder under TMPDIR: the work folder, removed after.
  if ! (cd "$work" && TMPDIR="$work" "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$findings/$name-" "$work" >"$work/log" 2>&1); then
    echo "fuzz target $name failed:"; tail -n 40 "$work/log"; status=1
  fi
  rm -rf "$work"
done
exit $status
