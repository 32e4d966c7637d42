# The helpers of the checks that start the game's window under a virtual X display; sourced
# after setting bin (the programs), here (this folder), work (a scratch folder), shots (a folder
# for the screenshots, or empty) and game_pid.

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A fresh player: home, settings folder, own pictures' folder, Pictures and a folder to start
# from.
fresh() {
  rm -rf "$work/home" "$work/start"
  mkdir -p "$work/home/.config/zigzaggo" "$work/home/.local/share/zigzaggo" \
    "$work/home/Pictures" "$work/start"
}
# Starts the game from the start folder (more words are its options); game_pid is its process.
# It prints to $printer (else as ZIGZAGGO_PRINTER unset), finds the spooler's programs on
# $spooler_path (else PATH), plays through the audio driver $audio (dummy unless set) and opens
# its window with the options $scale (--window-scale 1 unless set).
start() {
  # shellcheck disable=SC2086
  (cd "$work/start" && exec env HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= \
    PATH="${spooler_path:-$PATH}" ZIGZAGGO_PRINTER="${printer:-}" \
    SDL_AUDIODRIVER="${audio-dummy}" "$bin/zigzaggo" ${scale---window-scale 1} "$@" \
    </dev/null >"$work/out" 2>"$work/err") &
  game_pid=$!
}
# The game's window, once it is shown (waits up to 60 s, for a machine busy with other tests);
# "" when none.
window() {
  local id end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name '^Zig-Zaggo$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    kill -0 "$game_pid" 2>/dev/null || return
    sleep 0.1
  done
}
# A screenshot of the window as NAME.png; prints what window_shot.py prints for the points and
# counts given.
shot() {
  local id=$1 name=$2
  shift 2
  xwd -silent -id "$id" >"$work/$name.xwd" 2>/dev/null || return 1
  python3 "$here/window_shot.py" "$work/$name.xwd" "$work/$name.png" "$@"
  [ -n "$shots" ] && cp "$work/$name.png" "$shots/"
  return 0
}
# Screenshots until the condition CHECK holds of the lines printed (in $seen), for up to 30 s;
# prints the last lines, and fails when the condition never held or the window went away.
shot_until() {
  local id=$1 name=$2 check=$3 end=$((SECONDS + 30))
  shift 3
  seen=
  while seen=$(shot "$id" "$name" "$@"); do
    eval "$check" && { echo "$seen"; return 0; }
    [ "$SECONDS" -lt "$end" ] || break
    sleep 0.2
  done
  echo "$seen"
  return 1
}
# Screenshots as NAME.png until two taken a second apart are the same, for up to 60 s: the
# game has drawn what it draws for now (a busy machine draws more slowly). Fails when the
# screen never stood still.
settled() {
  local id=$1 name=$2 end=$((SECONDS + 60)) before=
  while shot "$id" "$name" >/dev/null; do
    local now
    now=$(cksum <"$work/$name.png")
    [ "$now" = "$before" ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    before=$now
    sleep 1
  done
  return 1
}
# Ends the game as the desktop does when it logs out (TERM) and waits for it.
stop() {
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
}
