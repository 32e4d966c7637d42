#!/usr/bin/env bash
# The headless runner of two builds on the same seeded script, the game at its main screen with
# its tunes for SECONDS of virtual time: whether what is heard (--audio) is the same to the
# sample, whether the event logs agree with and without a recording, and the runner's time
# with and without --audio. Usage: bench/runner_audio.sh BUILD_A BUILD_B [SECONDS]
set -euo pipefail
a=$(cd "${1:?usage: runner_audio.sh BUILD_A BUILD_B [SECONDS]}" && pwd)
b=$(cd "${2:?usage: runner_audio.sh BUILD_A BUILD_B [SECONDS]}" && pwd)
seconds=${3:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$a/data/." "$work/"
printf 'seed 43200\nwait 100\nkey Enter\nwait %d\n' $(( seconds * 1000 )) >"$work/idle.txt"
cd "$work"
for side in a b; do
  build=${!side}
  for audio in no yes; do
    args=(--log "$side.$audio.log")
    [ $audio = no ] || args+=(--audio "$side.wav")
    s=$(date +%s%N)
    BLASTER="A220 I7 D1" "$build/bin/zigzaggo-script" idle.txt "${args[@]}" >/dev/null 2>&1 </dev/null
    e=$(date +%s%N)
    echo "$side ($build): ${seconds} s of virtual time, --audio $audio: $(( (e - s) / 1000000 )) ms"
  done
done
echo "music starts: $(grep -c 'music start' a.yes.log) in the run"
cmp -s a.wav b.wav && echo "heard: the same to the sample" || echo "heard: DIFFERENT"
for log in a.no a.yes b.no; do
  cmp -s "$log.log" b.yes.log && echo "log $log: the same as b with --audio" ||
    echo "log $log: DIFFERENT from b with --audio"
done
