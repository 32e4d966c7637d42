#!/usr/bin/env bash
# Start-up, idle and click-to-sound cost of the real game in a virtual X display (Xvfb), beside
# a plain SDL program that opens a window, presents one frame and blocks in SDL_WaitEvent (the
# floor, bench/floor_window.c, built here) and another children's program (the peer, Tux Paint,
# when it is installed: scripts/setup.sh --test).
#   - first screen: the time from launch to the first screen presented, and the peak resident
#     memory, over RUNS starts of the floor and of the game;
#   - idle: the share of one core over SECONDS, after 5 s to settle, of the floor, the peer and
#     the game with its tune, with --no-music and with --sound off, all started together and
#     measured over the same seconds side by side, RUNS times; the medians are printed. As on a
#     desktop, sound goes to a sound server (PulseAudio with a null sink): each program has one
#     of its own, so that what the server spends for it is counted too, in a second figure;
#   - click to sound: the labels button clicked after a short silence (the device paused), after
#     a long rest (the device closed), both without music, and while the tune plays: the time
#     from the release to the first sound sample the mixer gives.
# With SDL_AUDIODRIVER set (dummy, say) the programs use that instead of sound servers.
# Usage: bench/startup.sh [SECONDS] [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$(cd "${2:-$top/build}" && pwd)
runs=${3:-5}
game="$build/bin/zigzaggo"
[ -x "$game" ] || { echo "no game at $game: build it first"; exit 1; }
tools=(xvfb-run xdotool)
[ -n "${SDL_AUDIODRIVER:-}" ] || tools+=(pulseaudio pactl)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh --test"; exit 1; }
done
peer=$(command -v tuxpaint || true)
[ -n "$peer" ] || echo "tuxpaint is missing (scripts/setup.sh --test): no peer is measured"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/floor" "$top/bench/floor_window.c" $(pkg-config --cflags --libs sdl2)
for copy in data tune nomusic nosound click clicktune; do cp -r "$build/data" "$work/$copy"; done
mkdir "$work/home"

cat >"$work/measure.sh" <<INNER
set -eu
export BLASTER="A220 I7 D1" HOME="$work/home"
driver="${SDL_AUDIODRIVER:-}"
ticks=\$(getconf CLK_TCK)
cputicks() { read -r -a s </proc/\$1/stat || { echo "a measured program ended early" >&2; exit 1; }; echo \$(( s[13] + s[14] )); }
# server NAME: a sound server of its own for the program NAME; its process id in server_pid
# and what the program needs to reach it in sound_env.
. "$top/tests/sound_server.sh"
servers=()
server() {
  server_pid=0; sound_env=(SDL_AUDIODRIVER="\$driver")
  [ -z "\$driver" ] || return 0
  start_sound_server "$work/server-\$1" || { echo "the sound server for \$1 did not start" >&2; exit 1; }
  server_pid=\$sound_server_pid; servers+=(\$server_pid)
  sound_env=(SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="\$sound_server")
}
# The servers write into their folders until they have ended.
trap 'kill "\${servers[@]}" 2>/dev/null || true; wait "\${servers[@]}" 2>/dev/null || true' EXIT
# launch NAME COMMAND...: first-screen time and peak memory over several starts
launch() {
  name=\$1; shift
  for run in \$(seq $runs); do
    log="$work/\$name.\$run.log"; : >"\$log"
    t0=\$(date +%s.%N)
    server "launch-\$name-\$run"
    (cd "$work/data" && ZIGZAGGO_LATENCY_LOG="\$log" exec env "\${sound_env[@]}" "\$@" </dev/null >/dev/null 2>&1) &
    pid=\$!
    for i in \$(seq 300); do grep -q "first screen" "\$log" && break; sleep 0.01; done
    sleep 1
    hwm=\$(awk '/VmHWM/ { print \$2 }' /proc/\$pid/status)
    kill \$pid; wait \$pid 2>/dev/null || true
    [ \$server_pid -eq 0 ] || { kill \$server_pid; wait \$server_pid 2>/dev/null || true; }
    t1=\$(awk '/first screen/ { print \$5; exit }' "\$log")
    awk -v a="\$t0" -v b="\$t1" -v m="\$hwm" -v n="\$name" \
      'BEGIN { printf "%s first-screen %.3f s peak-rss %.1f MiB\n", n, b - a, m / 1024 }'
  done
}
# start NAME DIR COMMAND...: one program of the side-by-side idle run
names=(); pids=(); spids=()
start() {
  name=\$1; dir=\$2; shift 2
  server "\$name-\$round"
  (cd "\$dir" && exec env "\${sound_env[@]}" "\$@" </dev/null >/dev/null 2>&1) &
  names+=("\$name"); pids+=(\$!); spids+=(\$server_pid)
}
both() { if [ \$2 -gt 0 ]; then echo \$(( \$(cputicks \$1) + \$(cputicks \$2) )); else cputicks \$1; fi; }
idle_round() {
  round=\$1; names=(); pids=(); spids=()
  start floor "$work/data" "$work/floor"
  [ -z "$peer" ] || start peer "$work/home" "$peer" --windowed --nolockfile
  start game-with-tune "$work/tune" "$game"
  start game-without-music "$work/nomusic" "$game" --no-music
  start game-without-sound "$work/nosound" "$game" --sound off
  sleep 5
  t0=(); b0=()
  for i in "\${!pids[@]}"; do t0+=(\$(cputicks \${pids[\$i]})); b0+=(\$(both \${pids[\$i]} \${spids[\$i]})); done
  w0=\$(date +%s%N)
  sleep $seconds
  t1=(); b1=()
  for i in "\${!pids[@]}"; do t1+=(\$(cputicks \${pids[\$i]})); b1+=(\$(both \${pids[\$i]} \${spids[\$i]})); done
  w1=\$(date +%s%N)
  for i in "\${!pids[@]}"; do
    rss=\$(awk '/VmHWM/ { print \$2 }' /proc/\${pids[\$i]}/status)
    awk -v t=\$(( t1[i] - t0[i] )) -v b=\$(( b1[i] - b0[i] )) -v hz=\$ticks -v w=\$(( w1 - w0 )) \
      -v n="\${names[\$i]}" -v m="\$rss" 'BEGIN { w /= 1e9
      printf "%s idle-cpu %.2f%% peak-rss %.1f MiB\n", n, 100 * (t / hz) / w, m / 1024
      printf "%s+server idle-cpu %.2f%% peak-rss %.1f MiB\n", n, 100 * (b / hz) / w, m / 1024 }'
  done
  # The peer asks before it quits: what still runs after a moment is killed.
  kill "\${pids[@]}" 2>/dev/null || true; sleep 1; kill -9 "\${pids[@]}" 2>/dev/null || true
  for p in "\${spids[@]}"; do [ \$p -eq 0 ] || kill \$p 2>/dev/null || true; done
  wait "\${pids[@]}" "\${spids[@]}" 2>/dev/null || true
}
# The labels button is clicked after each pause; the game logs the time to the sound it makes.
# click_to_sound DIR WHAT [GAME OPTION]: WHAT names the pauses: short and long ones without
# music, or during-tune: long ones while the tune plays on its own.
click_to_sound() {
  dir=\$1; what=\$2; shift 2
  log="$work/click-\$what.log"; : >"\$log"
  server "click-\$what"
  (cd "\$dir" && ZIGZAGGO_LATENCY_LOG="\$log" exec env "\${sound_env[@]}" "$game" "\$@" </dev/null >/dev/null 2>&1) &
  pid=\$!
  win=\$(xdotool search --sync --onlyvisible --name Zig-Zaggo | head -n 1)
  sleep 1; xdotool key --window "\$win" Return; sleep 1
  eval "\$(xdotool getwindowgeometry --shell "\$win")"
  xdotool mousemove \$(( X + 48 * WIDTH / 640 )) \$(( Y + 232 * HEIGHT / 480 ))
  rests=(short long); [ "\$what" = quiet ] || rests=(during-tune)
  for rest in "\${rests[@]}"; do
    for run in \$(seq $runs); do
      if [ \$rest = short ]; then sleep 0.5; else sleep 4; fi
      : >"\$log"
      xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.4
      awk -v r=\$rest '/button sound heard/ { v = \$(NF-1) } END { printf "click-after-%s-rest sound %s ms\n", r, v }' "\$log"
    done
  done
  kill \$pid; wait \$pid 2>/dev/null || true
  [ \$server_pid -eq 0 ] || { kill \$server_pid; wait \$server_pid 2>/dev/null || true; }
}
launch floor "$work/floor"
launch game "$game"
for run in \$(seq $runs); do idle_round \$run; done
click_to_sound "$work/click" quiet --no-music
click_to_sound "$work/clicktune" tune
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1400x1050x24 -noreset" bash "$work/measure.sh" | tee "$work/results"
awk '
  function median(list, n,   i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  / first-screen / { fs[$1] = fs[$1] " " $3; if ($6 > m[$1]) m[$1] = $6 }
  / idle-cpu / { sub("%", "", $3); idle[$1] = idle[$1] " " $3; if ($5 > im[$1]) im[$1] = $5 }
  / sound / { cs[$1] = cs[$1] " " $3 }
  END {
    printf "\nmedians over the runs (peak RSS: the largest):\n"
    for (k in fs) printf "  %-27s first screen %.3f s, peak RSS %.1f MiB\n", k, median(fs[k]), m[k]
    for (k in idle) printf "  %-27s idle %.2f%% of a core, peak RSS %.1f MiB\n", k, median(idle[k]), im[k]
    for (k in cs) printf "  %-27s first sound sample %.1f ms\n", k, median(cs[k])
  }' "$work/results"
