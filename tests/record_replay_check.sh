#!/usr/bin/env bash
# A session of the game's window, recorded with --record and played back by the headless runner,
# ends on the same screen: started for real under a virtual X display, the player closes the
# title with Enter, opens the picture list, chooses the first picture and presses Ok, clicks
# twice in the picture, lets A join the rest of the dots, picks a colour and fills a part of the
# finished drawing. The window's last screen and the replay's are compared pixel by pixel.
# Screenshots are left in SHOTS_DIR (or $ZZ_WINDOW_SHOTS) when it is given. Exit status 77 when
# there is no virtual display to be had.
# Usage: tests/record_replay_check.sh BIN_DIR [SHOTS_DIR]
set -uo pipefail
bin=$(cd "${1:?usage: record_replay_check.sh BIN_DIR [SHOTS_DIR]}" && pwd)
shots=${2:-${ZZ_WINDOW_SHOTS:-}}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the window was not tried"; exit 77; }
done
if [ -z "${ZZ_WINDOW_CHECK_INNER:-}" ]; then
  # -noreset: the X server stays up when its last client leaves; its reset then would refuse a
  # game started a moment later ("no display was found"), more often on a busy machine.
  ZZ_WINDOW_CHECK_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/window_lib.sh
. "$here/window_lib.sh"
[ -n "$shots" ] && mkdir -p "$shots"

fresh
# A relative record is written where the game was started.
start --record session.txt
id=$(window)
if [ -z "$id" ]; then
  fail "no window ($(head -c 300 "$work/err"))"
  exit 1
fi
step() {
  settled "$id" "$1" || fail "the screen did not settle: $1"
}
shot_until "$id" title '[ "$seen" = 55ffff ]' 370,260 >/dev/null || fail "no title"
xdotool key --window "$id" Return
shot_until "$id" main '[ "$seen" = ffffff ]' 370,260 >/dev/null || fail "no main screen"
xdotool mousemove --window "$id" 48 67 click 1  # the new-picture button
shot_until "$id" chooser '[ "$seen" = 00aaaa ]' 234,280 >/dev/null || fail "no picture list"
xdotool mousemove --window "$id" 280 135 click 1  # the first name
step chosen
xdotool mousemove --window "$id" 384 231 click 1  # Ok
step picture
xdotool mousemove --window "$id" 300 200 click 1
step click1
xdotool mousemove --window "$id" 420 300 click 1
step click2
xdotool key --window "$id" a  # the dots join themselves
step joined
xdotool mousemove --window "$id" 48 300 click 1  # a colour of the palette
step colour
xdotool mousemove --window "$id" 500 100 click 1  # a fill in the finished drawing
step filled
cp "$work/filled.png" "$work/window-last.png"
stop

record="$work/start/session.txt"
if [ ! -s "$record" ]; then
  fail "no session was recorded ($(head -c 300 "$work/err"))"
  exit 1
fi
[ -n "$shots" ] && cp "$record" "$shots/"
grep -qE '^seed [0-9]+$' "$record" || fail "the record has no seed"
for line in "key enter" "key a" "press 48 67" "release 500 100"; do
  grep -qx "$line" "$record" || fail "the record lacks \"$line\""
done

# The replay, in a copy of the game's data, with a screenshot at the session's end.
mkdir "$work/replay"
cp -r "$bin/../data/." "$work/replay/"
cp "$record" "$work/replay/session.txt"
echo "screenshot replay-last.png" >>"$work/replay/session.txt"
(cd "$work/replay" && "$bin/zigzaggo-script" session.txt >"$work/replay.out" 2>&1) ||
  fail "the replay failed: $(head -c 300 "$work/replay.out")"
[ -n "$shots" ] && cp "$work/replay/replay-last.png" "$work/window-last.png" "$shots/" 2>/dev/null
python3 "$here/same_screen.py" "$work/window-last.png" "$work/replay/replay-last.png" ||
  fail "the replay's last screen is not the window's"

[ "$failed" = 0 ] && echo "the recorded session plays back to the window's last screen"
exit $failed
