#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
