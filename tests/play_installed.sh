#!/usr/bin/env bash
# Starts an installed game from an empty folder in a virtual X display until its music is heard
# (as long as a busy machine takes, up to a minute) and checks that it moved into its data directory, played its music and kept the terminal quiet.
# Exit status 77 when there is no virtual display to be had.
# Usage: tests/play_installed.sh GAME DATA_DIR
set -euo pipefail
game=${1:?usage: play_installed.sh GAME DATA_DIR}
data=$(cd "${2:?usage: play_installed.sh GAME DATA_DIR}" && pwd -P)
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: the game was not started"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/elsewhere" "$work/home"
cat >"$work/play.sh" <<INNER
set -eu
cd "$work/elsewhere"
HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$work/heard.raw" "$game" </dev/null >"$work/out" 2>&1 &
pid=\$!
end=\$((SECONDS + 60))
until [ "\$(tr -d '\\000' 2>/dev/null <"$work/heard.raw" | head -c 64 | wc -c)" -gt 0 ] ||
    [ "\$SECONDS" -ge "\$end" ]; do
  kill -0 \$pid 2>/dev/null || break
  sleep 0.1
done
readlink "/proc/\$pid/cwd" >"$work/cwd"
kill \$pid; wait \$pid 2>/dev/null || true
INNER
# -noreset: the X server stays up when its last client leaves; its reset then would refuse a
# game started a moment later ("no display was found"), more often on a busy machine.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$work/play.sh"
[ "$(cat "$work/cwd")" = "$data" ] ||
  fail "the game ran in $(cat "$work/cwd"), not in its data directory $data"
[ -s "$work/heard.raw" ] || fail "the game opened no audio"
[ "$(tr -d '\000' <"$work/heard.raw" | head -c 64 | wc -c)" -gt 0 ] ||
  fail "the game was silent: no tune or sound found"
[ ! -s "$work/out" ] || fail "the game wrote to the terminal: $(head -n 3 "$work/out")"
echo "$game found its data in $data and played"
