#!/usr/bin/env bash
# The real game in a virtual X display, with its music, on a sound server of its own (a
# PulseAudio server with one null sink, started here): while the tune plays alone, only the
# music's stream is open and it takes long blocks; a click opens the effects' stream, with short
# blocks, and is heard at once; once the click has played out that stream closes again, and the
# music's stream has gone on throughout. Then, with one tune of two seconds as the only tune,
# what the server plays shows each new start following the end of the last at once, though the
# game's main loop sleeps while nothing happens. Exit status 77 when a tool is missing.
# Usage: tests/music_device_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: music_device_check.sh BUILD_DIR}" && pwd)
for tool in xvfb-run xdotool pulseaudio pactl parec od; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the game was not started"; exit 77; }
done
work=$(mktemp -d)
server=
cleanup() {
  # The server writes into its folder until it has ended.
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/data" "$work/short"
cp -r "$build/data/." "$work/data/"
cp -r "$build/data/." "$work/short/"
rm "$work/short/"*.CMF
# One note of a second and a second's rest, as the title's tune.
printf 'tempo 120\ntime 4/4\ninstrument tune flute volume 60\nvoice 1 tune: C5/2 r/2 |\n' \
  >"$work/short.tune"
"$build/bin/zigzaggo-tool" tune-build "$work/short.tune" "$work/short/CALIOPE.CMF" >/dev/null
# shellcheck source=tests/sound_server.sh
. "$(dirname "$0")/sound_server.sh"
started=0
start_sound_server "$work/server" || started=$?
server=$sound_server_pid
[ "$started" -eq 0 ] || { echo "the sound server did not start"; exit 77; }
export PULSE_SERVER="$sound_server"

cat >"$work/play.sh" <<INNER
set -eu
cd "$work/data"
BLASTER="A220 I7 D1" SDL_AUDIODRIVER=pulseaudio ZIGZAGGO_LATENCY_LOG="$work/latency.log" \
  "$build/bin/zigzaggo" </dev/null >/dev/null 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null || true' EXIT
# The game's streams, one line each: its index and its buffer's length in microseconds.
streams() {
  pactl list sink-inputs | awk '/^Sink Input #/ { sub("#", "", \$3); i = \$3 }
                               /Buffer Latency:/ { print i, \$3 }'
}
count() { streams | wc -l; }
win=\$(xdotool search --sync --onlyvisible --name Zig-Zaggo | head -n 1)
sleep 1
xdotool key --window "\$win" Return
# The title's sounds play out and the effects' stream closes; the tune plays on.
end=\$((SECONDS + 30))
until [ "\$(count)" -eq 1 ] || [ "\$SECONDS" -ge "\$end" ]; do sleep 0.1; done
[ "\$(count)" -eq 1 ] || { echo "FAIL: not one stream while the tune plays alone:"; streams; exit 1; }
music=\$(streams | awk '{ print \$1 }')
# How much a stream holds goes up and down as it plays: the most of a few looks.
most() { for k in 1 2 3 4 5 6; do streams | awk -v s="\$1" '\$1 == s { print \$2 }'; sleep 0.05; done | sort -n | tail -n 1; }
music_us=\$(most "\$music")
[ "\$music_us" -ge 30000 ] ||
  { echo "FAIL: the music's stream holds at most \$music_us us, not long blocks"; exit 1; }
# A click on the labels button, while the tune plays.
eval "\$(xdotool getwindowgeometry --shell "\$win")"
: >"$work/latency.log"
xdotool mousemove \$(( X + 48 * WIDTH / 640 )) \$(( Y + 232 * HEIGHT / 480 ))
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
end=\$((SECONDS + 20))
until grep -q "button sound heard" "$work/latency.log" || [ "\$SECONDS" -ge "\$end" ]; do sleep 0.1; done
grep -q "button sound heard" "$work/latency.log" ||
  { echo "FAIL: the click during the tune was not heard"; exit 1; }
[ "\$(count)" -eq 2 ] || { echo "FAIL: the click opened no stream of its own:"; streams; exit 1; }
click_us=\$(most "\$(streams | awk -v m="\$music" '\$1 != m { print \$1 }')")
[ "\$click_us" -lt 20000 ] ||
  { echo "FAIL: the click's stream holds \$click_us us, not short blocks"; exit 1; }
end=\$((SECONDS + 30))
until [ "\$(count)" -eq 1 ] || [ "\$SECONDS" -ge "\$end" ]; do sleep 0.1; done
[ "\$(streams | awk '{ print \$1 }')" = "\$music" ] ||
  { echo "FAIL: after the click not the music's stream alone:"; pactl list sink-inputs; exit 1; }
echo "the tune played on its own stream of \$music_us us; the click was \$(sed -n 's/.*heard after //p' "$work/latency.log") on one of \$click_us us, closed after"
kill \$pid; wait \$pid 2>/dev/null || true

# The short tune, over and over: the times at which its note starts, from the sink's monitor.
cd "$work/short"
BLASTER="A220 I7 D1" SDL_AUDIODRIVER=pulseaudio "$build/bin/zigzaggo" </dev/null >/dev/null 2>&1 &
pid=\$!
win=\$(xdotool search --sync --onlyvisible --name Zig-Zaggo | head -n 1)
sleep 1
xdotool key --window "\$win" Return
sleep 2
timeout 11 parec -d nowhere.monitor --raw --format=s16le --channels=1 --rate=44100 >"$work/heard.raw" || true
# Starts: a block of 10 ms that is loud after one that was not.
starts=\$(od -An -v -td2 -w2 "$work/heard.raw" | awk '{ a = \$1 < 0 ? -\$1 : \$1; if (a > m) m = a
  if (++n == 441) { b++; loud = m > 300; if (loud && !was) printf "%.2f ", b / 100; was = loud; m = n = 0 } }')
echo "the short tune started at \$starts s"
echo "\$starts" | awk '{ if (NF < 4) { print "FAIL: the short tune started only " NF " times in 11 s"; exit 1 }
  for (i = 2; i <= NF; i++) if (\$i - \$(i - 1) > 2.3) {
    printf "FAIL: %.2f s from one start of the tune to the next, for a tune of 2 s\n", \$i - \$(i - 1); exit 1 } }'
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$work/play.sh"
