#!/usr/bin/env bash
# The game code reaches files, clocks, the environment, the terminal and the window only
# through the platform layer, so the headless host sees everything the game does; and the
# folders include each other in one direction only:
#   app/game.h     the shared state: includes no play/ or print/ header
#   play/, print/  may use app/game.h (the shared state), no other app/ header
#   files/, sound/, ui/, platform/   include no app/, play/ or print/ header, except the
#                  hosts' entry points (host/sdl/main.cpp, host/web/main.cpp), which start the game
#   desktop/       what only the desktop needs: includes only platform/ and desktop/ headers;
#                  no game file, platform service or the page includes it, only the desktop
#                  hosts (host/sdl/, host/headless/)
# This check fails when a game source calls the system directly or an include runs the wrong way.
# Usage: tests/seam_check.sh SRC_DIR
set -euo pipefail
src=${1:?usage: seam_check.sh SRC_DIR}
pattern='#include <(fstream|iostream|cstdio|stdio\.h|chrono|ctime|time\.h|thread|unistd\.h|fcntl\.h|dirent\.h|sys/[a-z]+\.h|SDL[^>]*)>|\b(getenv|fopen|std::rand|srand|system|popen)\s*\('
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
# Lists the includes of the files under $1 that match the pattern $2, leaving out the files
# named in the rest of the arguments (paths relative to SRC_DIR).
includes() {
  local dir=$1 include=$2
  shift 2
  [ -d "$src/$dir" ] || return 0
  local file rel
  while IFS= read -r file; do
    rel=${file#"$src"/}
    local allowed=0 keep
    for keep in "$@"; do [ "$rel" = "$keep" ] && allowed=1; done
    [ "$allowed" -eq 1 ] && continue
    grep -nHE "^#include \"$include" "$file" || true
  done < <(find "$src/$dir" -name '*.cpp' -o -name '*.h' | sort)
}
report() {
  local what=$1 lines=$2
  if [ -n "$lines" ]; then
    echo "$lines"
    echo "^ $what"
    wrong=1
  fi
}

report "app/game.h is the shared state: it includes no play/ or print/ header" \
  "$(grep -nHE '^#include "(play|print)/' "$src/app/game.h" || true)"
for dir in play print; do
  report "$dir/ uses only the shared state of app/ (app/game.h)" \
    "$(includes "$dir" 'app/' | grep -v '"app/game.h"' || true)"
done
for dir in files sound ui; do
  report "$dir/ is below the game: it includes no app/, play/ or print/ header" \
    "$(includes "$dir" '(app|play|print)/')"
done
report "platform/ is below the game: only the hosts' entry points start it" \
  "$(includes platform '(app|play|print)/' platform/host/sdl/main.cpp platform/host/web/main.cpp)"
report "desktop/ sits beside the machine: it includes only platform/ and desktop/ headers" \
  "$(includes desktop '(app|play|print|ui|files|sound)/')"
for dir in app play print ui files sound; do
  report "$dir/ is part of the page too: it includes no desktop/ header" \
    "$(includes "$dir" 'desktop/')"
done
report "only the desktop hosts include desktop/: the machine's services and the page do not" \
  "$(includes platform 'desktop/' | grep -vE '^[^:]*/platform/host/(sdl|headless)/' || true)"

if [ "$wrong" -ne 0 ]; then
  echo "an include above runs against the direction of the layers"
  exit 1
fi
echo "game code uses only the platform layer, and its includes run one way"
