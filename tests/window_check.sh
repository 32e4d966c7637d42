#!/usr/bin/env bash
# The game's window off the path a tester walks, started for real under a virtual X display:
# a settings file with a line the game cannot use (and one that is a pipe), a start without a
# display, a start from a terminal with the speaker only (the text screen in the window, Enter
# typed there), a printout file named relative to where the game was started, and a print server
# that takes the connection and never answers. Screenshots of the window are left in SHOTS_DIR
# (or $ZZ_WINDOW_SHOTS) when it is given. Exit status 77 when there is no virtual display to be
# had.
# Usage: tests/window_check.sh BIN_DIR [SHOTS_DIR]
set -uo pipefail
bin=$(cd "${1:?usage: window_check.sh BIN_DIR [SHOTS_DIR]}" && pwd)
shots=${2:-${ZZ_WINDOW_SHOTS:-}}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xwd python3 script; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the window was not tried"; exit 77; }
done
if [ -z "${ZZ_WINDOW_CHECK_INNER:-}" ]; then
  # -noreset: the X server stays up when its last client leaves; its reset then would refuse a
  # game started a moment later ("no display was found"), more often on a busy machine.
  ZZ_WINDOW_CHECK_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

work=$(mktemp -d)
game_pid=
terminal_game_pid=
listener_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$terminal_game_pid" ] && kill "$terminal_game_pid" 2>/dev/null
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/window_lib.sh
. "$here/window_lib.sh"
# The title window is up: the middle of its picture, cyan, where the main screen is white or
# grey. Keys typed from then on are the title's.
title_shown() {
  shot_until "$1" "${2:-title}" '[ "$seen" = 55ffff ]' 370,260 >/dev/null
}
# The title window has closed and the main screen (or an alert over it) is up.
title_gone() {
  shot_until "$1" "${2:-main}" '[ "$seen" != 55ffff ] && [ "$seen" != 000000 ]' 370,260 >/dev/null
}
[ -n "$shots" ] && mkdir -p "$shots"

# --- A settings line the game cannot use, and settings that are no file at all ---
# The middle of the picture area after the title: the alert's grey face, or white without one.
for case in "bad line|sound loud\nSound Off\nfullscreen = no|aaaaaa|1" \
    "good lines|Sound Off\nFULLSCREEN = no|ffffff|0" "a pipe||aaaaaa|1"; do
  IFS='|' read -r name lines colour told <<<"$case"
  fresh
  if [ "$name" = "a pipe" ]; then
    mkfifo "$work/home/.config/zigzaggo/zigzaggo.conf"
  else
    printf "$lines\n" >"$work/home/.config/zigzaggo/zigzaggo.conf"
  fi
  start
  id=$(window)
  if [ -z "$id" ]; then
    fail "settings, $name: no window ($(head -c 300 "$work/err"))"
    stop
    continue
  fi
  title_shown "$id" || fail "settings, $name: no title window"
  xdotool key --window "$id" Return  # closes the title
  title_gone "$id" || fail "settings, $name: the title window did not close"
  seen=$(shot_until "$id" "settings-${name// /-}" "[ \"\$seen\" = $colour ]" 370,260)
  # The alert comes at once after the title if it comes at all: the screen stays as it is.
  sleep 1
  [ "$seen" = "$colour" ] && seen=$(shot "$id" "settings-${name// /-}" 370,260)
  [ "$seen" = "$colour" ] || fail "settings, $name: the middle of the screen is $seen, not $colour"
  lines_told=$(grep -c "(skipped)" "$work/err")
  [ "$lines_told" = "$told" ] || fail "settings, $name: $lines_told lines on standard error"
  stop
done

# --- The first window fits the 1024 x 768 screen ---
# By default the largest 4:3 size in about 80 % of it; a scale too large is brought down to 1.
for case in "default||818x614|0" "too large|--window-scale 3|640x480|1"; do
  IFS='|' read -r name option size told <<<"$case"
  fresh
  scale=$option start
  unset scale
  id=$(window)
  if [ -z "$id" ]; then
    fail "window size, $name: no window ($(head -c 300 "$work/err"))"
  else
    seen=$(xdotool getwindowgeometry "$id" | sed -n 's/ *Geometry: //p')
    [ "$seen" = "$size" ] || fail "window size, $name: $seen, not $size"
    lines_told=$(grep -c "too large for this screen" "$work/err")
    [ "$lines_told" = "$told" ] || fail "window size, $name: $lines_told lines on standard error"
  fi
  stop
done

# --- No display: the message, and a status a launcher can tell from a success ---
fresh
(cd "$work/start" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" SDL_AUDIODRIVER=dummy \
  "$bin/zigzaggo" </dev/null >"$work/out" 2>"$work/err")
status=$?
[ "$status" != 0 ] || fail "no display: exit status 0"
grep -q "Sorry, this program must be run in VGA mode." "$work/err" ||
  fail "no display: no message ($(head -c 200 "$work/err"))"

# --- Sound card settings the card refuses: the message in the window, then a failure status ---
fresh
(cd "$work/start" && exec env HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= \
  BLASTER="A220 I7 D9" SDL_AUDIODRIVER=dummy "$bin/zigzaggo" --window-scale 1 \
  </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
id=$(window)
if [ -z "$id" ]; then
  fail "refused card settings: no window ($(head -c 300 "$work/err"))"
else
  # "Bad DMA Channel specified!" in white on black over the top left of the screen, where the
  # panel is grey and black without it, for the seconds before the game ends.
  message=$(shot_until "$id" fatal-message '[ "$seen" -gt 100 ]' count=ffffff@0,0,99,15) ||
    fail "refused card settings: no message in the window ($message)"
  wait "$game_pid"
  status=$?
  game_pid=
  [ "$status" = 1 ] || fail "refused card settings: exit status $status"
  grep -q "Bad DMA Channel specified!" "$work/err" ||
    fail "refused card settings: nothing on standard error"
fi

# --- Started from a terminal with the speaker only: the text screen in the window ---
# script gives the game a terminal and keeps it open while its input lasts: at the end of its
# input it hangs the terminal up, which the game takes as a close. Its input is a pipe that this
# check holds open until it is done with the game.
fresh
mkfifo "$work/keyboard"
exec 3<>"$work/keyboard"
(cd "$work/start" && exec env HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= \
  SDL_AUDIODRIVER=dummy script -qfec "exec $bin/zigzaggo --window-scale 1 --sound speaker" \
  "$work/terminal" <"$work/keyboard" >/dev/null 2>&1 3>&-) &
game_pid=$!
id=$(window)
if [ -z "$id" ]; then
  fail "terminal: no window ($(tail -c 300 "$work/terminal" 2>/dev/null))"
else
  # The game itself, on the terminal script made.
  terminal_game_pid=$(awk -v script="$game_pid" '$4 == script { print $1 }' /proc/[0-9]*/stat \
    2>/dev/null | head -n 1)
  # Six lines of light grey text on black: thousands of grey pixels, and black around them.
  text=$(shot_until "$id" text-screen \
    '[ "$(echo "$seen" | head -n 1)" -gt 3000 ] && [ "$(echo "$seen" | tail -n 1)" = 000000 ]' \
    count=aaaaaa 320,300) || fail "terminal: no text screen in the window ($text)"
  for _ in $(seq 50); do grep -q "Press <Enter> to continue" "$work/terminal" && break; sleep 0.1; done
  grep -q "Press <Enter> to continue" "$work/terminal" ||
    fail "terminal: the lines were not echoed on the terminal"
  xdotool key --window "$id" Return
  # The title window, over the main screen: its grey panel where the text screen is black.
  title=$(shot_until "$id" after-enter '[ "$seen" = aaaaaa ]' 20,300) ||
    fail "terminal: Enter in the window did not go on ($title)"
fi
# The terminal's input ends and the game with it: nothing of it is left running.
exec 3>&-
stop
if [ -n "$terminal_game_pid" ]; then
  for _ in $(seq 100); do kill -0 "$terminal_game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$terminal_game_pid" 2>/dev/null; then
    fail "terminal: the game went on running after script had ended"
    kill -KILL "$terminal_game_pid" 2>/dev/null
  fi
  terminal_game_pid=
fi

# --- A printout file named relative to where the game was started ---
fresh
printer=picture.prn start
printer=
id=$(window)
if [ -n "$id" ]; then
  title_shown "$id" || fail "relative printout: no title window"
  xdotool key --window "$id" Return
  title_gone "$id" || fail "relative printout: the title window did not close"
  xdotool mousemove --window "$id" 48 177 click 1  # the print button
  end=$((SECONDS + 30))
  while [ ! -s "$work/start/picture.prn" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  head -c 3 "$work/start/picture.prn" 2>/dev/null | od -An -tx1 | grep -q "1b 33 14" ||
    fail "relative printout: nothing in the folder the game was started from"
else
  fail "relative printout: no window ($(head -c 300 "$work/err"))"
fi
stop

# --- A print server that takes the connection and never answers ---
fresh
port_file="$work/port"
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    held.append(s.accept()[0])
' "$port_file" &
listener_pid=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
export CUPS_SERVER="127.0.0.1:$(cat "$port_file")"
for way in waits esc; do
  rm -f "$work/home/Pictures/"*
  start
  id=$(window)
  [ -n "$id" ] || { fail "silent print server: no window ($(head -c 300 "$work/err"))"; stop; continue; }
  title_shown "$id" || fail "silent print server ($way): no title window"
  xdotool key --window "$id" Return
  title_gone "$id" || fail "silent print server ($way): the title window did not close"
  began=$(date +%s.%N)
  xdotool mousemove --window "$id" 48 177 click 1
  if [ "$way" = esc ]; then
    # Esc while the game asks the print server: it gives up on it then, before its own limit.
    sleep 0.3
    xdotool key --window "$id" Escape
  fi
  saved=
  end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    saved=$(ls "$work/home/Pictures/" 2>/dev/null | head -n 1)
    [ -n "$saved" ] && break
    sleep 0.1
  done
  took=$(echo "$(date +%s.%N) - $began" | bc 2>/dev/null || echo 0)
  if [ -z "$saved" ]; then
    fail "silent print server ($way): no picture saved within 60 s"
  else
    echo "silent print server ($way): picture saved after ${took} s"
    note=$(shot_until "$id" "silent-server-$way" '[ "$seen" = aaaaaa ]' 370,260) ||
      fail "silent print server ($way): no note where the picture went ($note)"
  fi
  stop
done
unset CUPS_SERVER

exit $failed
