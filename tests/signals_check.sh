#!/usr/bin/env bash
# Asks the game in its window (in a virtual X display) to end from outside, with TERM, INT and
# HUP in turn, while it shows its title: each ends it within a second, as closing the window does,
# with a normal exit status, nothing on the terminal and no temporary file left behind.
# Exit status 77 when there is no virtual display to be had.
# Usage: tests/signals_check.sh GAME
set -euo pipefail
game=${1:?usage: signals_check.sh GAME}
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: the game was not started"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"
cat >"$work/ask.sh" <<INNER
set -u
for signal in TERM INT HUP; do
  HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= TEMP="$work/tmp" SDL_AUDIODRIVER=disk \\
    SDL_DISKAUDIOFILE="$work/heard-\$signal.raw" "$game" </dev/null >"$work/out-\$signal" 2>&1 &
  pid=\$!
  # Start-up, as long as a busy machine makes it, ends with the title tune; the title then comes
  # on over the next two seconds or so of the game's own clock.
  end=\$((SECONDS + 60))
  until [ "\$(tr -d '\\000' 2>/dev/null <"$work/heard-\$signal.raw" | head -c 64 | wc -c)" -gt 0 ] ||
      [ "\$SECONDS" -ge "\$end" ]; do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 3
  kill -0 \$pid 2>/dev/null || { echo "\$signal: the game ended by itself"; continue; }
  asked=\$(date +%s%N)
  kill -\$signal \$pid
  status=0
  wait \$pid || status=\$?
  ended=\$(date +%s%N)
  echo "\$signal \$status \$(( (ended - asked) / 1000000 ))"
done >"$work/results"
INNER
# A display number taken by another virtual display starting at the same moment is tried again.
for attempt in 1 2 3; do
  # -noreset: the X server stays up when its last client leaves; its reset then would refuse a
  # game started a moment later ("no display was found"), more often on a busy machine.
  timeout 180 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$work/ask.sh" >"$work/xvfb.log" 2>&1 || true
  [ -s "$work/results" ] && break
  sleep 1
done
[ -s "$work/results" ] || { echo "FAIL: the virtual display did not start: $(cat "$work/xvfb.log")"; exit 1; }
fail=0
while read -r signal status ms; do
  echo "$signal: exit status $status after $ms ms"
  [ "$status" = 0 ] || { echo "FAIL: $signal ended the game with status $status"; fail=1; }
  [ "$ms" -le 1000 ] || { echo "FAIL: $signal took $ms ms to end the game"; fail=1; }
  [ ! -s "$work/out-$signal" ] || { echo "FAIL: $signal: $(head -n 3 "$work/out-$signal")"; fail=1; }
done <"$work/results"
[ "$(wc -l <"$work/results")" = 3 ] || { echo "FAIL: $(cat "$work/results")"; fail=1; }
left=$(ls -A "$work/tmp")
[ -z "$left" ] || { echo "FAIL: temporary files left behind: $left"; fail=1; }
exit $fail
