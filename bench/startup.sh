#!/usr/bin/env bash
# Start-up and idle cost of the real game in a virtual X display (Xvfb), beside a plain SDL
# program that only opens a window and presents one frame (the floor, bench/floor_window.c,
# built here). For each: the time from launch to the first screen presented, the peak resident
# memory, and the share of one core used while idle; for the game with a tune playing and
# without music. Usage: bench/startup.sh [SECONDS] [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build=$(cd "${2:-$top/build}" && pwd)
runs=${3:-5}
game="$build/bin/zigzaggo"
[ -x "$game" ] || { echo "no game at $game: build it first"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: scripts/setup.sh --test"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/floor" "$top/bench/floor_window.c" $(pkg-config --cflags --libs sdl2)
cp -r "$build/data" "$work/data"

cat >"$work/measure.sh" <<INNER
set -eu
cd "$work/data"
export SDL_AUDIODRIVER=\${SDL_AUDIODRIVER:-dummy}
ticks=\$(getconf CLK_TCK)
# launch NAME COMMAND...: first-screen time and peak memory over several starts
launch() {
  name=\$1; shift
  for run in \$(seq $runs); do
    log="$work/\$name.\$run.log"; : >"\$log"
    t0=\$(date +%s.%N)
    ZIGZAGGO_LATENCY_LOG="\$log" "\$@" </dev/null >/dev/null 2>&1 &
    pid=\$!
    for i in \$(seq 300); do grep -q "first screen" "\$log" && break; sleep 0.01; done
    sleep 1
    hwm=\$(awk '/VmHWM/ { print \$2 }' /proc/\$pid/status)
    kill \$pid; wait \$pid 2>/dev/null || true
    t1=\$(awk '/first screen/ { print \$5; exit }' "\$log")
    awk -v a="\$t0" -v b="\$t1" -v m="\$hwm" -v n="\$name" \
      'BEGIN { printf "%s first-screen %.3f s peak-rss %.1f MiB\n", n, b - a, m / 1024 }'
  done
}
# idle NAME COMMAND...: the share of a core over $seconds s, after 3 s to settle
idle() {
  name=\$1; shift
  "\$@" </dev/null >/dev/null 2>&1 &
  pid=\$!
  sleep 3
  read -r -a a </proc/\$pid/stat; t0=\$(( a[13] + a[14] )); w0=\$(date +%s%N)
  sleep $seconds
  read -r -a b </proc/\$pid/stat; t1=\$(( b[13] + b[14] )); w1=\$(date +%s%N)
  kill \$pid; wait \$pid 2>/dev/null || true
  awk -v t=\$(( t1 - t0 )) -v hz=\$ticks -v w=\$(( w1 - w0 )) -v n="\$name" \
    'BEGIN { printf "%s idle-cpu %.2f%%\n", n, 100 * (t / hz) / (w / 1e9) }'
}
launch floor "$work/floor"
launch game "$game"
idle floor "$work/floor"
idle game-with-tune "$game"
idle game-without-music "$game" --no-music
idle game-without-sound "$game" --sound off
INNER
xvfb-run -a -s "-screen 0 1400x1050x24" bash "$work/measure.sh" | tee "$work/results"
awk '
  / first-screen / { t[$1] += $3; n[$1]++; if ($6 > m[$1]) m[$1] = $6 }
  END {
    printf "\nmeans over the runs (peak RSS: the largest):\n"
    for (k in t) printf "  %-6s first screen %.3f s, peak RSS %.1f MiB\n", k, t[k] / n[k], m[k]
    if (n["floor"] && n["game"]) printf "  game / floor first screen: %.2fx\n", (t["game"] / n["game"]) / (t["floor"] / n["floor"])
  }' "$work/results"
