#!/usr/bin/env bash
# The game code reaches files, clocks, the environment, the terminal and the window only
# through the platform layer, so the headless host sees everything the game does. This check
# fails when a game source calls the system directly.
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
echo "game code uses only the platform layer"
