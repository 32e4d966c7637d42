#!/usr/bin/env bash
# Runs the project's clang-tidy checks (.clang-tidy) over every source of the project that the
# build compiles, from its compile_commands.json; any warning fails the run.
# Usage: scripts/tidy.sh [BUILD_DIR]   (default build/, made by scripts/test.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: build the project first (scripts/test.sh)" >&2
  exit 2
fi
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The game, its hosts and tools, the tests and the benchmarks; not the build's generated files.
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "^$top/(src|tools|tests|bench|fuzz)/"
echo "clang-tidy: no warnings"
