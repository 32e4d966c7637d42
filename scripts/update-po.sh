#!/usr/bin/env bash
# Gathers the game's English texts into po/zigzaggo.pot and brings every catalogue in po/ up to
# date with it (new texts arrive untranslated, texts gone are kept as obsolete).
# Usage: scripts/update-po.sh [--check]
#   --check  changes nothing; fails when a text of the code or of dist/ is missing from the
#            template or from a catalogue (run the script without it to bring them in)
#
# The texts are found where the code marks them: Message, MessageWith and MessageId calls (the
# context first, then the English), plus the desktop entry and the AppStream metadata in dist/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/update-po.sh [--check]" >&2; exit 2 ;;
esac
pot=po/zigzaggo.pot
if [ "$check" = 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  pot="$work/zigzaggo.pot"
fi
mapfile -t code < <(grep -rlE '\b(Message|MessageWith|MessageId)\(' src | LC_ALL=C sort)
common=(--from-code=UTF-8 --package-name=zigzaggo --msgid-bugs-address=zigzaggo@example.org
  --add-comments=TRANSLATORS: --sort-by-file --no-wrap)
xgettext "${common[@]}" -L C++ --keyword= --keyword=Message:1c,2 --keyword=MessageWith:1c,2 \
  --keyword=MessageId:1c,2 --flag=MessageWith:2:c-format -o "$pot" "${code[@]}"
xgettext "${common[@]}" -j -o "$pot" dist/zigzaggo.desktop dist/io.github.zigzaggo.ZigZaggo.metainfo.xml
# The template's date changes with every run; a fixed one keeps the file still when no text did.
sed -i 's/^"POT-Creation-Date: .*\\n"$/"POT-Creation-Date: 2026-01-01 00:00+0000\\n"/' "$pot"
if [ "$check" = 1 ]; then
  failed=0
  msgcmp --use-untranslated po/zigzaggo.pot "$pot" || failed=1
  while read -r lang; do
    case "$lang" in ''|'#'*) continue ;; esac
    msgcmp --use-untranslated --use-fuzzy "po/$lang.po" "$pot" || failed=1
  done <po/LINGUAS
  [ "$failed" = 0 ] || echo "texts are missing above: run scripts/update-po.sh" >&2
  exit "$failed"
fi
while read -r lang; do
  case "$lang" in ''|'#'*) continue ;; esac
  if [ -f "po/$lang.po" ]; then
    msgmerge --quiet --update --backup=none --no-wrap --no-fuzzy-matching "po/$lang.po" "$pot"
  else
    msginit --no-translator --no-wrap --locale="$lang" -i "$pot" -o "po/$lang.po"
  fi
done <po/LINGUAS
echo "po/zigzaggo.pot: $(grep -c '^msgid ' "$pot") texts (the first is the header)"
