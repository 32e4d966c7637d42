#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake --preset asan -S "$top" >/dev/null
cmake --build "$top/build-asan"
ctest --test-dir "$top/build-asan" --output-on-failure -j "$(nproc)"
