#!/usr/bin/env bash
# Checks that an installed runner finds the installed catalogues and speaks the language that a
# player or the desktop chose, whatever locales the system has: in a folder without the title
# picture, the alert that says so comes in that language. Each case starts from an empty
# environment, as a desktop session with only that setting would.
# Usage: tests/installed_languages.sh RUNNER    (the installed zigzaggo-script)
set -euo pipefail
runner=${1:?usage: installed_languages.sh RUNNER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf 'wait 1500\n' >"$work/script.txt"

# How it was chosen | the environment | the runner's language option ("" follows the desktop, as
# the game in its window does) | the end of the alert's second line
cases=(
  "the option, under the C locale|LC_ALL=C|fr|ouvrant le titre !"
  "the option, with no locale set||de|Öffnen des Titels!"
  "LANG naming a locale the system need not have|LANG=de_DE.UTF-8||Öffnen des Titels!"
  "LC_MESSAGES under C.UTF-8|LANG=C.UTF-8 LC_MESSAGES=fr_FR.UTF-8||ouvrant le titre !"
  "LANGUAGE's list, past a language without a catalogue|LANG=C.UTF-8 LANGUAGE=xx:es||abrir el título!"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what environment language expected <<<"$entry"
  rm -f "$work/log.txt"
  # shellcheck disable=SC2086 # the environment is a list of words
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" BLASTER='A220 I7 D1' $environment \
    "$runner" script.txt --language "$language" --log log.txt >/dev/null 2>&1) ||
    fail "$what: the runner failed"
  alert=$(grep ' alert ' "$work/log.txt" || true)
  [[ "$alert" == *"$expected" ]] || fail "$what: the alert is \"$alert\", not one ending \"$expected\""
done
echo "the installed runner speaks each language chosen (${#cases[@]} ways of choosing)"
