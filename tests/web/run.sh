#!/usr/bin/env bash
# Runs the page tests: the page (scripts/web.sh --build-only) in Debian's headless Chromium
# against the native runner. Installs Chromium and the test's node modules when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

if [ ! -x /usr/bin/chromium ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: chromium"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    chromium
fi
# The browser is Debian's: the node package never downloads one of its own.
(cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
cmake --build "$top/build" --target zigzaggo-script zzdata
cd "$here"
exec node --test --test-concurrency=1 page.test.mjs around.test.mjs app.test.mjs
