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
  # The work folder holds a copy of the seeds, the log and, as TMPDIR, the folder in which
  # targets that read a file keep it; it is removed after.
  work=$(mktemp -d)
  mkdir "$work/corpus" "$work/tmp"
  if [ -d "$corpus" ]; then cp -r "$corpus"/. "$work/corpus"/; fi
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work/tmp" && TMPDIR="$work/tmp" "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$findings/$name-" "$work/corpus" >"$work/log" 2>&1); then
    echo "fuzz target $name failed:"; tail -n 40 "$work/log"; status=1
  fi
  rm -rf "$work"
done
exit $status
