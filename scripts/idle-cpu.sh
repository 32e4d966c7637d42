#!/usr/bin/env bash
# Measures the CPU time the real game uses while it sits idle at its main loop, in a virtual X
# display (Xvfb), over SECONDS of wall time. Prints the share of one core it used.
# Usage: scripts/idle-cpu.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=$(cd "${2:-$top/build}" && pwd)
game="$build/bin/zigzaggo"
[ -x "$game" ] || { echo "no game at $game: build it first (scripts/run.sh or cmake --build)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/setup.sh"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/data/." "$work/" 2>/dev/null || true
cat >"$work/measure.sh" <<INNER
set -eu
cd "$work"
BLASTER=\${BLASTER-"A220 I7 D1"} SDL_AUDIODRIVER=\${SDL_AUDIODRIVER:-dummy} "$game" </dev/null >/dev/null 2>&1 &
pid=\$!
sleep 3   # let start-up finish before counting
ticks=\$(getconf CLK_TCK)
read -r -a a </proc/\$pid/stat
t0=\$(( a[13] + a[14] )); w0=\$(date +%s%N)
sleep $seconds
read -r -a b </proc/\$pid/stat
t1=\$(( b[13] + b[14] )); w1=\$(date +%s%N)
kill \$pid; wait \$pid 2>/dev/null || true
awk -v t=\$(( t1 - t0 )) -v hz=\$ticks -v w=\$(( w1 - w0 )) \
  'BEGIN { printf "idle CPU: %.2f%% of one core over %.1f s\n", 100 * (t / hz) / (w / 1e9), w / 1e9 }'
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1400x1050x24 -noreset" bash "$work/measure.sh"
