#!/usr/bin/env bash
# Checks packages with lintian --pedantic as the project does, failing on any error or warning.
# The overrides in debian/ are written for the current stable release's lintian. An older lintian
# (bookworm's) reports a tag it does not know yet as "alien-tag"; only then, and only for tags
# that it does not know, is alien-tag left out, and the script says which tags those are.
# Usage: scripts/lintian.sh FILE.changes|FILE.dsc|FILE.deb ...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
unknown=()
for tag in $(sed -e 's/#.*//' -e 's/^[a-z0-9.+-]*: //' "$top"/debian/*lintian-overrides \
               "$top"/debian/source/lintian-overrides 2>/dev/null | awk 'NF { print $1 }' | sort -u); do
  lintian-explain-tags "$tag" >/dev/null 2>&1 || unknown+=("$tag")
done
suppress=()
if [ ${#unknown[@]} -gt 0 ]; then
  echo "this lintian ($(lintian --print-version)) does not know the overridden tag(s) ${unknown[*]}"
  suppress=(--suppress-tags alien-tag)
fi
lintian --pedantic -I -E --fail-on error,warning "${suppress[@]}" "$@"
