#!/usr/bin/env bash
# Sets up, builds and runs the game inside its data directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build" --target zigzaggo zzdata
cd "$top/build/data"
# A DOS machine with a sound card carries its settings in BLASTER; give the usual ones unless
# the player has set their own.
export BLASTER="${BLASTER:-A220 I7 D1}"
exec "$top/build/bin/zigzaggo"
