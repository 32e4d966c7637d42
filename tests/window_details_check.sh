#!/usr/bin/env bash
# The window's details, started for real under a virtual X display: the picture list scrolled by
# the mouse wheel and a name chosen by a double-click, the player's own pictures first in the
# order of their names; a machine with no sound device, which plays silent and says so on the
# error output; and a start without a display, which says what was missing beside the game's
# own message. Screenshots of the window are left in SHOTS_DIR (or $ZZ_WINDOW_SHOTS) when it is
# given. Exit status 77 when there is no virtual display to be had.
# Usage: tests/window_details_check.sh BIN_DIR [SHOTS_DIR]
set -uo pipefail
bin=$(cd "${1:?usage: window_details_check.sh BIN_DIR [SHOTS_DIR]}" && pwd)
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
# The black of the names on the list's first line (x 232..343, y 128..143).
line1=count=000000@232,128,343,143
[ -n "$shots" ] && mkdir -p "$shots"

# --- The picture list: the wheel scrolls it, a double-click chooses ---
# The player's own pictures, made out of the order of their names: the list starts with them in
# name order, A.DOT (little ink on its line) before BBBBBBBB.DOT (much ink).
fresh
own="$work/home/.local/share/zigzaggo"
for stem in C BBBBBBBB A; do
  for ext in 1 2 DOT; do cp "$bin/../data/HOUSE.$ext" "$own/$stem.$ext"; done
done
start
id=$(window)
if [ -z "$id" ]; then
  fail "chooser: no window ($(head -c 300 "$work/err"))"
else
  # The title's picture is cyan in the middle; Enter closes it.
  shot_until "$id" title '[ "$seen" = 55ffff ]' 370,260 >/dev/null || fail "chooser: no title"
  xdotool key --window "$id" Return
  shot_until "$id" main '[ "$seen" = ffffff ]' 370,260 >/dev/null || fail "chooser: no main screen"
  xdotool mousemove --window "$id" 48 67 click 1  # the new-picture button
  # The list box is cyan in the blank before the name on line 10 (x 232..239, y 272..287).
  first=$(shot_until "$id" chooser-open '[ "$(echo "$seen" | head -n 1)" = 00aaaa ] &&
    [ "$(echo "$seen" | tail -n 1)" -gt 0 ]' 234,280 "$line1") ||
    fail "chooser: the list did not open ($first)"
  first=$(echo "$first" | tail -n 1)
  # One notch towards the player: line 1 shows BBBBBBBB.DOT.
  xdotool mousemove --window "$id" 280 200 click 5
  down=$(shot_until "$id" chooser-wheel-down "[ \"\$seen\" -gt $((first + 100)) ]" "$line1") ||
    fail "chooser: the wheel did not scroll the list down (line 1 ink $first, then $down)"
  # A notch away from the player brings A.DOT back to line 1.
  xdotool click 4
  up=$(shot_until "$id" chooser-wheel-up "[ \"\$seen\" = $first ]" "$line1") ||
    fail "chooser: the wheel did not scroll the list back up (line 1 ink $first, then $up)"
  # A single click on BBBBBBBB.DOT only chooses its line: the list stays open.
  xdotool mousemove --window "$id" 280 151 click 1
  sleep 1
  seen=$(shot "$id" chooser-one-click 234,280 count=ff5555@232,144,343,159)
  [ "$(echo "$seen" | head -n 1)" = 00aaaa ] || fail "chooser: a single click closed the list"
  [ "$(echo "$seen" | tail -n 1)" -gt 100 ] || fail "chooser: a click did not light line 2"
  # A double-click on it starts the picture: the list goes and the house's start image and
  # dots cover much of the white picture area, with no alert.
  xdotool click --repeat 2 --delay 80 1
  started=$(shot_until "$id" chooser-double-click '[ "$(echo "$seen" | head -n 1)" != 00aaaa ] &&
    [ "$(echo "$seen" | tail -n 1)" -lt 250000 ]' 234,280 count=ffffff@100,0,639,479) ||
    fail "chooser: a double-click did not start the picture ($started)"
  # The wipe before the picture draws grey rows over the area for a while (longer on a busy
  # machine); an alert's grey box stays until it is answered.
  alert=$(shot_until "$id" chooser-after '[ "$seen" -lt 20000 ]' count=aaaaaa@220,165,420,315) ||
    fail "chooser: an alert opened after the double-click ($alert)"
fi
stop

# --- No sound device: the game plays silent and says so once; asked for silence, it is quiet ---
for case in "no device|nosuchdriver||1" "sound off|nosuchdriver|--sound off|0" \
    "a device|dummy||0"; do
  IFS='|' read -r name audio option told <<<"$case"
  fresh
  # shellcheck disable=SC2086
  start $option
  id=$(window)
  if [ -z "$id" ]; then
    fail "sound, $name: no window ($(head -c 300 "$work/err"))"
  else
    shot_until "$id" "sound-${name// /-}" '[ "$seen" = 55ffff ]' 370,260 >/dev/null ||
      fail "sound, $name: no title window"
    # The greeting has been tried by the time the title is up.
    sleep 1
    lines=$(grep -c "^zigzaggo: no sound device could be opened; playing without sound$" \
      "$work/err")
    [ "$lines" = "$told" ] ||
      fail "sound, $name: told $lines times, not $told ($(head -c 300 "$work/err"))"
    kill -0 "$game_pid" 2>/dev/null || fail "sound, $name: the game ended"
  fi
  stop
done
unset audio

# --- No display: the game's message, and one line more that says what was missing ---
fresh
(cd "$work/start" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" SDL_AUDIODRIVER=dummy \
  "$bin/zigzaggo" </dev/null >"$work/out" 2>"$work/err")
status=$?
[ "$status" = 1 ] || fail "no display: exit status $status"
grep -q "^zigzaggo: Sorry, this program must be run in VGA mode.$" "$work/err" ||
  fail "no display: no message ($(head -c 300 "$work/err"))"
lines=$(grep -c "^zigzaggo: no display was found" "$work/err")
[ "$lines" = 1 ] || fail "no display: told $lines times ($(head -c 300 "$work/err"))"
[ "$(wc -l <"$work/err")" = 2 ] || fail "no display: $(wc -l <"$work/err") lines on standard error"

[ "$failed" = 0 ] && echo "the window's details hold"
exit $failed
