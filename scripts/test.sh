#!/usr/bin/env bash
# Sets up, builds and runs every test.
# Usage: scripts/test.sh [PRESET]   (default, or asan for the sanitizer build in build-asan)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
build="$top/build"
[ "$preset" = default ] || build="$top/build-$preset"
"$top/scripts/setup.sh" --test
cmake --preset "$preset" -S "$top" -DZZ_BUILD_TESTS=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
