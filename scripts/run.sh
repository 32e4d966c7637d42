#!/usr/bin/env bash
# Sets up, builds and runs the game inside its data directory. Options are passed to the game
# (scripts/run.sh --help lists them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" --target zigzaggo zzdata
cd "$top/build/data"
exec "$top/build/bin/zigzaggo" "$@"
