#!/usr/bin/env bash
# Plays the game in its window (in a virtual X display) with random input for a while, as a
# restless child would: clicks and drags all over the window, the keys the game knows and some
# it does not, the wheel and double-clicks. Whenever the game ends (the stop sign) it is started
# again. At the end every run's standard error is searched for a sanitizer's report; meant for
# the sanitizer build's game (scripts/test.sh asan builds one in build-asan/bin/).
# Not one of the tests: it takes as long as it is asked to.
# Usage: tests/window_soak.sh GAME SECONDS [SEED]
set -euo pipefail
game=$(realpath "${1:?usage: window_soak.sh GAME SECONDS [SEED]}")
seconds=${2:?usage: window_soak.sh GAME SECONDS [SEED]}
seed=${3:-$RANDOM}
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the window was not tried"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"
cat >"$work/play.sh" <<INNER
set -u
RANDOM=$seed
runs=0 inputs=0
end=\$((SECONDS + $seconds))
keys=(a A m M Return Escape space Tab BackSpace F11 Up Down Left Right Page_Up Page_Down q x 1 Delete)
while [ "\$SECONDS" -lt "\$end" ]; do
  runs=\$((runs + 1))
  HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= TEMP="$work/tmp" SDL_AUDIODRIVER=dummy \\
    ZIGZAGGO_PRINTER="$work/printout.pdf" "$game" --window-scale 1 </dev/null \\
    >"$work/out-\$runs" 2>"$work/err-\$runs" &
  pid=\$!
  id=
  for _ in \$(seq 300); do
    id=\$(xdotool search --onlyvisible --name '^Zig-Zaggo\$' 2>/dev/null | head -n 1)
    [ -n "\$id" ] && break
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
  done
  while kill -0 \$pid 2>/dev/null && [ "\$SECONDS" -lt "\$end" ] && [ -n "\$id" ]; do
    x=\$((RANDOM % 640)) y=\$((RANDOM % 480))
    case \$((RANDOM % 10)) in
      0 | 1 | 2 | 3) xdotool mousemove --window "\$id" \$x \$y click 1 ;;
      4) xdotool mousemove --window "\$id" \$x \$y mousedown 1 \\
           mousemove --window "\$id" \$((RANDOM % 640)) \$((RANDOM % 480)) mouseup 1 ;;
      5) xdotool mousemove --window "\$id" \$x \$y click --repeat 2 --delay 80 1 ;;
      6) xdotool mousemove --window "\$id" \$x \$y click \$((4 + RANDOM % 2)) ;;
      7) xdotool mousemove --window "\$id" \$x \$y click 3 ;;
      *) xdotool key --window "\$id" "\${keys[RANDOM % \${#keys[@]}]}" ;;
    esac >/dev/null 2>&1
    inputs=\$((inputs + 1))
    sleep 0.0\$((RANDOM % 10))
  done
  # Asked to end as a desktop asks it, so that the leak check runs at its end.
  kill \$pid 2>/dev/null
  wait \$pid 2>/dev/null
done
echo "\$runs \$inputs" >"$work/counts"
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
timeout $((seconds + 300)) xvfb-run -a -s "-screen 0 800x600x24 -noreset" bash "$work/play.sh" >"$work/xvfb.log" 2>&1 || true
[ -s "$work/counts" ] || { echo "FAIL: the soak did not run: $(tail -n 5 "$work/xvfb.log")"; exit 1; }
read -r runs inputs <"$work/counts"
reports=$(grep -l -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$work"/err-* 2>/dev/null || true)
echo "seed $seed: $runs starts of the game, $inputs inputs in $seconds s"
if [ -n "$reports" ]; then
  for f in $reports; do
    echo "--- ${f##*/}"
    head -n 40 "$f"
  done
  echo "FAIL: a sanitizer reported"
  exit 1
fi
echo "no sanitizer reported"
