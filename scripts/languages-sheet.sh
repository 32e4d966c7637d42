#!/usr/bin/env bash
# Makes docs/languages.png: the title's line and the alert of a picture list closed without a
# choice, in every language the game speaks, as the headless runner draws them. For a
# translator's look at a whole language at once. Needs a build (build/) and ImageMagick.
# Usage: scripts/languages-sheet.sh [OUT.png]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/languages.png}
command -v montage >/dev/null || { echo "montage is missing: apt-get install imagemagick"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$top/build/data/." "$work/"
printf '%s\n' 'seed 5' 'wait 1500' 'screenshot title.png' 'key Enter' 'wait 5000' \
  'click 48 67' 'wait 3000' 'click 384 231' 'wait 1500' 'screenshot alert.png' >"$work/s.txt"
tiles=()
for lang in en $(grep -v '^#' "$top/po/LINGUAS"); do
  (cd "$work" && BLASTER='A220 I7 D1' "$top/build/bin/zigzaggo-script" s.txt --language "$lang")
  convert "$work/title.png" -crop 330x34+150+330 +repage "$work/t_$lang.png"
  convert "$work/alert.png" -crop 200x150+220+165 +repage "$work/a_$lang.png"
  tiles+=(-label "$lang" "$work/t_$lang.png" -label "$lang" "$work/a_$lang.png")
done
montage "${tiles[@]}" -tile 4x -geometry +4+4 -pointsize 14 "$out"
echo "$out"
