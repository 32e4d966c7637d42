#!/usr/bin/env bash
# Every program and every tool command answers --help, and refuses a wrong option with one line
# on standard error and exit status 2.
# Usage: tests/options_check.sh BIN_DIR
set -uo pipefail
bin=$(cd "${1:?usage: options_check.sh BIN_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # a name for the messages, then the command with a wrong option
  local name=$1
  shift
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  local lines
  lines=$(wc -l <"$work/err")
  if [ "$status" != 2 ] || [ "$lines" != 1 ]; then
    echo "FAIL: $name: status $status, $lines lines: $(head -c 200 "$work/err")"
    failed=1
  fi
}
helps() {  # a name, then the command asking for help
  local name=$1
  shift
  if ! "$@" >"$work/out" 2>&1 || ! grep -q usage "$work/out"; then
    echo "FAIL: $name --help"
    failed=1
  fi
}
cd "$work"
for program in zigzaggo zigzaggo-script zigzaggo-tool; do
  [ -x "$bin/$program" ] || continue
  helps "$program" "$bin/$program" --help
  check "$program --no-such-option" "$bin/$program" --no-such-option
done
check "zigzaggo --window-scale 0" "$bin/zigzaggo" --window-scale 0
check "zigzaggo --sound loud" "$bin/zigzaggo" --sound loud
check "zigzaggo --language ../fr" "$bin/zigzaggo" --language ../fr
check "zigzaggo --language klingon" "$bin/zigzaggo" --language klingon
# The refusal names the languages the game has words for.
"$bin/zigzaggo" --language=francais >"$work/out" 2>"$work/err"
grep -q '^zigzaggo: --language takes one of en, ca, cs, de, el, es, fr, id, it, nl, pl, pt, pt_BR, ru, sv, tr, uk, not "francais"' "$work/err" ||
  { echo "FAIL: zigzaggo --language=francais: $(head -c 200 "$work/err")"; failed=1; }
check "zigzaggo-tool with no command" "$bin/zigzaggo-tool"
for command in pack unpack pcx-encode pcx-show tune-build wave-synth bank-build icon picture \
    image check-picture contact-sheet picture-from-image escp-render; do
  helps "zigzaggo-tool $command" "$bin/zigzaggo-tool" "$command" --help
  check "zigzaggo-tool $command --no-such-option" "$bin/zigzaggo-tool" "$command" --no-such-option
done
exit $failed
