#!/usr/bin/env bash
# Printing in the game's window, started for real under a virtual X display: a print spooler's
# status program that never stops writing (the game's memory stays small, the press ends within
# the spooler's limit, the game goes on, and TERM during the press ends it), and a printout file
# that is a plain file under /dev (replaced whole by the printout, not written into as a
# printer). Screenshots of the window are left in SHOTS_DIR (or $ZZ_WINDOW_SHOTS) when it is
# given. Exit status 77 when there is no virtual display to be had.
# Usage: tests/print_window_check.sh BIN_DIR [SHOTS_DIR]
set -uo pipefail
bin=$(cd "${1:?usage: print_window_check.sh BIN_DIR [SHOTS_DIR]}" && pwd)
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
shm=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
  [ -n "$shm" ] && rm -rf "$shm"
}
trap cleanup EXIT
# shellcheck source=tests/window_lib.sh
. "$here/window_lib.sh"

# The spooler's limit for one call (kSpoolerLimitMs), and the margin a busy machine gets on top.
limit_s=3
margin_s=20
# The most the game may grow by while it prints; a spooler's answer is a few lines.
growth_limit_kb=$((256 * 1024))

# Starts the game and closes its title window; fails (with the step's name) when it cannot.
start_playing() {
  start
  id=$(window)
  [ -n "$id" ] || { fail "$1: no window ($(head -c 300 "$work/err"))"; return 1; }
  # The title window's picture is cyan in the middle, where the main screen is white.
  shot_until "$id" title '[ "$seen" = 55ffff ]' 370,260 >/dev/null ||
    { fail "$1: no title window"; return 1; }
  xdotool key --window "$id" Return
  shot_until "$id" main '[ "$seen" != 55ffff ] && [ "$seen" != 000000 ]' 370,260 >/dev/null ||
    { fail "$1: the title window did not close"; return 1; }
}
press_print() {
  xdotool mousemove --window "$id" 48 177 click 1
}
# The game's resident memory in KiB (0 once it has ended).
resident_kb() {
  awk '/^VmRSS:/ { print $2; found = 1 } END { if (!found) print 0 }' \
    "/proc/$game_pid/status" 2>/dev/null || echo 0
}
# The spooler's programs still running, found by the words they were given.
spooler_programs() {
  grep -lsa "$marker_pattern" /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3 | tr '\n' ' '
}
[ -n "$shots" ] && mkdir -p "$shots"

# --- A print spooler's status program that never stops writing ---
# lpstat writes its answer for ever, through a helper of its own, as a spooler gone wrong could;
# lp would take the job. With no printer chosen the game asks lpstat for the default printer.
marker="zz-flood-$$"
marker_pattern="[z]z-flood-$$"  # not found in the words of grep itself
mkdir -p "$work/bin"
cat >"$work/bin/lpstat" <<EOF
#!/bin/sh
yes "system default destination: $marker"
EOF
cat >"$work/bin/lp" <<EOF
#!/bin/sh
echo "request id is $marker-1 (1 file(s))"
EOF
chmod +x "$work/bin/lpstat" "$work/bin/lp"
spooler_path="$work/bin:$PATH"
for way in waits term; do
  step="flooding spooler ($way)"
  fresh
  start_playing "$step" || { stop; continue; }
  before_kb=$(resident_kb)
  most_kb=$before_kb
  began=$(date +%s.%N)
  press_print
  [ "$way" = term ] && { sleep 0.3; kill -TERM "$game_pid"; }
  # Until the picture is saved (or the game has ended), the game's memory sampled meanwhile; a
  # game that grows past the bound is stopped at once.
  saved=
  end=$((SECONDS + limit_s + margin_s))
  while [ "$SECONDS" -lt "$end" ]; do
    kb=$(resident_kb)
    [ "$kb" -gt "$most_kb" ] && most_kb=$kb
    [ "$((kb - before_kb))" -gt "$growth_limit_kb" ] && break
    saved=$(ls "$work/home/Pictures/" 2>/dev/null | head -n 1)
    [ -n "$saved" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  took=$(echo "$(date +%s.%N) - $began" | bc)
  # A game that grew past the bound would go on growing: it is stopped at once.
  [ "$((most_kb - before_kb))" -gt "$growth_limit_kb" ] && kill -KILL "$game_pid" 2>/dev/null
  echo "$step: ${took} s after the press, at most $((most_kb / 1024)) MiB" \
    "($((before_kb / 1024)) MiB before)"
  [ "$((most_kb - before_kb))" -le "$growth_limit_kb" ] ||
    fail "$step: the game grew by $(((most_kb - before_kb) / 1024)) MiB"
  if [ "$way" = waits ]; then
    if [ -z "$saved" ]; then
      fail "$step: no picture saved within $((limit_s + margin_s)) s"
    else
      # The note where the picture went, and Enter takes it away: the game goes on.
      note=$(shot_until "$id" flood-note '[ "$seen" = aaaaaa ]' 370,260) ||
        fail "$step: no note where the picture went ($note)"
      xdotool key --window "$id" Return
      after=$(shot_until "$id" flood-after '[ "$seen" = ffffff ]' 370,260) ||
        fail "$step: the game did not go on after the note ($after)"
    fi
    stop
  else
    # TERM ends the game as closing its window does, the spooler's program with it.
    for _ in $(seq $(((limit_s + margin_s) * 10))); do
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$game_pid" 2>/dev/null; then
      fail "$step: TERM did not end the game within $((limit_s + margin_s)) s"
      kill -KILL "$game_pid"
    fi
    wait "$game_pid"
    status=$?
    game_pid=
    ended=$(echo "$(date +%s.%N) - $began" | bc)
    echo "$step: the game ended ${ended} s after the press, status $status"
    [ "$status" = 0 ] || fail "$step: exit status $status"
  fi
  left=
  for _ in $(seq 100); do
    left=$(spooler_programs)
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || fail "$step: the spooler's programs are still running: $left"
done
spooler_path=

# --- A printout file that is a plain file under /dev ---
# It is a printout file as any other, replaced whole by the printed page as a PDF.
if [ -d /dev/shm ] && shm=$(mktemp -d /dev/shm/zz-print-XXXXXX 2>/dev/null); then
  step="printout file under /dev"
  fresh
  head -c 349 /dev/zero | tr '\0' 'o' >"$shm/old.pdf"
  printer="$shm/old.pdf"
  if start_playing "$step"; then
    press_print
    end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do
      [ "$(head -c 5 "$shm/old.pdf")" != ooooo ] && break
      sleep 0.1
    done
    sleep 0.5
    [ "$(head -c 5 "$shm/old.pdf")" = "%PDF-" ] ||
      fail "$step: the file begins $(head -c 8 "$shm/old.pdf" | od -An -tx1)"
    tail -c 7 "$shm/old.pdf" | grep -q "%%EOF" || fail "$step: the file does not end as a PDF"
    grep -q ooo "$shm/old.pdf" && fail "$step: the old file is still in it"
    if command -v pdfinfo >/dev/null; then
      pages=$(pdfinfo "$shm/old.pdf" 2>&1 | sed -n 's/^Pages: *//p')
      [ "$pages" = 1 ] || fail "$step: not a PDF of one page: $(pdfinfo "$shm/old.pdf" 2>&1)"
    fi
    echo "$step: $(stat -c %s "$shm/old.pdf") bytes, beginning $(head -c 8 "$shm/old.pdf")"
    others=$(ls -A "$shm" | grep -vx old.pdf)
    [ -z "$others" ] || fail "$step: left beside it: $others"
  fi
  printer=
  stop
else
  echo "no /dev/shm to write into: the printout file under /dev was not tried"
fi

exit $failed
