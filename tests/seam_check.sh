#!/usr/bin/env bash
# The game code reaches files, clocks, the environment, the terminal and the window only
# through the platform layer, so the headless host sees everything the game does; and the
# folders include each other in one direction only, as the table below says: each folder (or
# file) and the folders its sources may include. The most specific line that names a file's
# place is the one that holds; a file may always include from its own folder.
# This check fails when a game source calls the system directly or an include runs the wrong way.
# Usage: tests/seam_check.sh SRC_DIR [TOP_DIR]   (the project's top, by default SRC_DIR's parent:
# its tools/, fuzz/ and bench/ are checked too)
set -euo pipefail
src=${1:?usage: seam_check.sh SRC_DIR [TOP_DIR]}
top=${2:-$(dirname "$src")}
pattern='#[[:space:]]*include[[:space:]]*<(fstream|iostream|cstdio|stdio\.h|chrono|ctime|time\.h|thread|unistd\.h|fcntl\.h|dirent\.h|sys/[a-z]+\.h|SDL[^>]*)>|\b(getenv|fopen|std::rand|srand|system|popen)\s*\('
found=0
for dir in app play ui files sound print; do
  [ -d "$src/$dir" ] || continue
  if grep -rnE "$pattern" "$src/$dir" --include='*.cpp' --include='*.h'; then found=1; fi
done
if [ "$found" -ne 0 ]; then
  echo "game code above calls the system directly: go through src/platform/ instead"
  exit 1
fi

wrong=0
# place                         the folders it may include (besides its own)
layers='
src/platform/host/sdl/main.cpp  platform desktop app
src/platform/host/web/main.cpp  platform app
src/platform/host/sdl           platform desktop
src/platform/host/headless      platform desktop
src/platform                    platform
src/desktop                     platform
src/files                       platform
src/sound                       platform
src/ui                          platform sound
src/play                        platform files sound ui app/game.h
src/print                       platform ui app/game.h
src/app/game.h                  platform files sound ui
src/app                         platform files sound ui play print
tools/fontgen                   -
tools                           platform desktop files sound ui play print app
fuzz                            platform desktop files sound ui play print app
bench                           platform desktop files sound ui play print app
'
folders='app|desktop|files|platform|play|print|sound|ui'
# The line of the table for a file (its path from the project's top): the longest place that
# is the file itself or a folder above it.
rule_of() {
  local path=$1 best= best_len=0 place rest
  while read -r place rest; do
    [ -n "$place" ] || continue
    if [ "$path" = "$place" ] || [ "${path#"$place"/}" != "$path" ]; then
      if [ "${#place}" -gt "$best_len" ]; then
        best="$place $rest"
        best_len=${#place}
      fi
    fi
  done <<<"$layers"
  echo "$best"
}
checked=0
while IFS= read -r file; do
  path=${file#"$top"/}
  rule=$(rule_of "$path")
  [ -n "$rule" ] || continue
  checked=$((checked + 1))
  place=${rule%% *}
  allowed=" ${rule#* } "
  # The folder of src/ the file lies in includes from itself.
  own=${path#src/}
  own=${own%%/*}
  # Every form of an include of the project's headers: blanks anywhere, quotes or brackets.
  while IFS= read -r line; do
    number=${line%%:*}
    target=$(sed -E 's/^[^"<]*["<]([^">]*)[">].*/\1/' <<<"${line#*:}")
    folder=${target%%/*}
    [ "$path" != "${path#src/}" ] && [ "$folder" = "$own" ] && continue
    case "$allowed" in
      *" $folder "* | *" $target "*) continue ;;
    esac
    echo "$path:$number: includes \"$target\", but $place may include only:${allowed% }"
    wrong=1
  done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($folders)/" "$file" || true)
done < <(find "$top/src" "$top/tools" "$top/fuzz" "$top/bench" \( -name '*.cpp' -o -name '*.h' \) \
  2>/dev/null | sort)

if [ "$wrong" -ne 0 ]; then
  echo "an include above runs against the direction of the layers"
  exit 1
fi
echo "game code uses only the platform layer, and the includes of $checked files run one way"
