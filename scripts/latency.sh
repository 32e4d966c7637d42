#!/usr/bin/env bash
# Measures click-to-screen in the real game with its SDL window, in a virtual X display: the
# time from a press on a dot to the frame that shows it joined, and from a press on the picture
# to the frame that shows the fill. Plays one picture of the data directory from start to finish
# with xdotool and prints each press's time as the window presented it.
# Usage: scripts/latency.sh [PICTURE] [FILL_X FILL_Y] [BUILD_DIR]
#   PICTURE   the stem of a picture in the data directory (HOUSE by default)
#   FILL_X/Y  a point of the finished drawing to fill (game pixels), 300 200 by default
# Needs xvfb-run and xdotool (apt-get install xvfb xdotool). Builds nothing: build first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
picture=${1:-HOUSE}
fill_x=${2:-300}
fill_y=${3:-200}
build=$(cd "${4:-$top/build}" && pwd)
game="$build/bin/zigzaggo"
[ -x "$game" ] || { echo "no game at $game: build it first"; exit 1; }
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install xvfb xdotool"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/data/." "$work/"
dot_file=$(cd "$work" && ls | grep -i "^$picture\.dot$" || true)
[ -n "$dot_file" ] || { echo "no picture $picture in the data directory"; exit 1; }
# Only the measured picture stays, so it is the first name of the dialog's list.
(cd "$work" && for f in *.DOT *.dot; do [ -e "$f" ] && [ "$f" != "$dot_file" ] && rm -f "$f"; done) || true
cat >"$work/measure.sh" <<INNER
set -eu
cd "$work"
ZIGZAGGO_LATENCY_LOG="$work/latency.log" BLASTER="A220 I7 D1" SDL_AUDIODRIVER=dummy \
  "$game" </dev/null >/dev/null 2>&1 &
pid=\$!
sleep 3
win=\$(xdotool search --sync --onlyvisible --name Zig-Zaggo | head -n 1)
eval "\$(xdotool getwindowgeometry --shell "\$win")"
scale=\$(( WIDTH / 640 ))
click() {  # game x, game y
  xdotool mousemove \$(( X + \$1 * scale + scale / 2 )) \$(( Y + \$2 * scale + scale / 2 ))
  sleep 0.2
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.3
}
# Enter closes the title window once its greeting has played.
xdotool key --window "\$win" Return; sleep 3
click 48 67; sleep 1.5
click 260 135; click 384 231
sleep 20
: >"$work/latency.log"
tr -d '\r' <"$dot_file" | while IFS=, read -r x y lx ly; do
  [ -n "\$x" ] && click "\$x" "\$y"
done
sleep 4
click $fill_x $fill_y
sleep 1
kill \$pid; wait \$pid 2>/dev/null || true
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1400x1050x24 -noreset" bash "$work/measure.sh"
cat "$work/latency.log"
awk '{ v = $(NF-1); n++; s += v; if (v > m) m = v } END { if (n) printf "%d presses: mean %.1f ms, worst %.1f ms\n", n, s / n, m }' "$work/latency.log"
