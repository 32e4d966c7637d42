# Sourced by the checks and benchmarks that play the window's sound to a sound server of their
# own: a PulseAudio server with one null sink, "nowhere", reached through a socket in DIR.
# start_sound_server DIR: starts it and sets sound_server_pid and sound_server (what
# PULSE_SERVER must say to reach it); returns 1 when it does not answer within 5 s, with the
# end of its log on standard error.
start_sound_server() {
  local dir=$1
  mkdir -p "$dir"
  printf 'load-module module-null-sink sink_name=nowhere\nset-default-sink nowhere\nload-module module-native-protocol-unix auth-anonymous=1 socket=%s/native\n' \
    "$dir" >"$dir/default.pa"
  HOME="$dir" XDG_RUNTIME_DIR="$dir" pulseaudio -n -F "$dir/default.pa" --exit-idle-time=-1 \
    --daemonize=no --log-target=file:"$dir/log" >/dev/null 2>&1 &
  sound_server_pid=$!
  sound_server="unix:$dir/native"
  for _ in $(seq 50); do
    PULSE_SERVER=$sound_server pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  tail -n 3 "$dir/log" >&2
  return 1
}
