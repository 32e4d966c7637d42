#!/usr/bin/env bash
# The real game in a virtual X display, without music, on SDL's disk audio driver: once its
# sounds have played out, the audio device is closed (its thread ends), and the next click opens
# it again and is heard. Exit status 77 when there is no virtual display or no xdotool.
# Usage: tests/audio_rest_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: audio_rest_check.sh BUILD_DIR}" && pwd)
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the game was not started"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/data/." "$work/"
cat >"$work/play.sh" <<INNER
set -eu
cd "$work"
BLASTER="A220 I7 D1" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" \
  "$build/bin/zigzaggo" --no-music </dev/null >/dev/null 2>&1 &
pid=\$!
trap 'kill \$pid 2>/dev/null || true' EXIT
audio_thread() { cat /proc/\$pid/task/*/comm 2>/dev/null | grep -q '^SDLAudio'; }
heard() { [ "\$(tr -d '\000' <"$work/heard.raw" | head -c 64 | wc -c)" -gt 0 ]; }
win=\$(xdotool search --sync --onlyvisible --name Zig-Zaggo | head -n 1)
for i in \$(seq 100); do audio_thread && break; sleep 0.1; done
audio_thread || { echo "FAIL: no audio device was opened at the start"; exit 1; }
# Enter closes the title window with a click; then nothing sounds.
xdotool key --window "\$win" Return
end=\$((SECONDS + 20))
while audio_thread && [ "\$SECONDS" -lt "\$end" ]; do sleep 0.1; done
audio_thread && { echo "FAIL: the audio device stayed open through 20 s of silence"; exit 1; }
# A click on the labels button sounds when it is released.
eval "\$(xdotool getwindowgeometry --shell "\$win")"
xdotool mousemove \$(( X + 48 * WIDTH / 640 )) \$(( Y + 232 * HEIGHT / 480 ))
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
end=\$((SECONDS + 20))
until { audio_thread && heard; } || [ "\$SECONDS" -ge "\$end" ]; do sleep 0.1; done
audio_thread || { echo "FAIL: the click after the rest opened no audio device"; exit 1; }
heard || { echo "FAIL: the click after the rest was not heard"; exit 1; }
echo "the audio device closed in the silence and opened again for the click"
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$work/play.sh"
