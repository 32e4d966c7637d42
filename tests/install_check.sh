#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the installed game: every file in its
# place, the desktop entry and the software-centre description valid, the icons at their sizes,
# and the installed game, started from another folder, finding its data (tests/play_installed.sh).
# Usage: tests/install_check.sh BUILD_DIR [BINDIR]   (BINDIR: bin, or games as for Debian)
set -euo pipefail
build=$(cd "${1:?usage: install_check.sh BUILD_DIR [BINDIR]}" && pwd)
bin=${2:-bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
for f in $bin/zigzaggo $bin/zigzaggo-tool $bin/zigzaggo-script \
         share/applications/zigzaggo.desktop \
         share/metainfo/io.github.zigzaggo.ZigZaggo.metainfo.xml \
         share/man/man6/zigzaggo.6 share/man/man6/zigzaggo-tool.6 \
         share/man/man6/zigzaggo-script.6 \
         share/icons/hicolor/scalable/apps/zigzaggo.svg \
         share/zigzaggo/dots.pow; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for f in $bin/zigzaggo $bin/zigzaggo-tool $bin/zigzaggo-script; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
ls "$prefix"/share/zigzaggo/*.DOT >/dev/null 2>&1 || fail "no pictures in share/zigzaggo"
ls "$prefix"/share/zigzaggo/*.CMF >/dev/null 2>&1 || fail "no tunes in share/zigzaggo"

# Each language of po/ has its catalogue in the system's locale folder and its words in the
# desktop entry and the software-centre description.
while read -r lang; do
  case "$lang" in ''|'#'*) continue ;; esac
  [ -f "$prefix/share/locale/$lang/LC_MESSAGES/zigzaggo.mo" ] || fail "no $lang catalogue"
  grep -q "^Comment\[$lang\]=" "$prefix/share/applications/zigzaggo.desktop" ||
    fail "no $lang comment in the desktop entry"
  # The software centre's language is a BCP 47 tag: pt-BR for the catalogue pt_BR.
  grep -q "<summary xml:lang=\"${lang/_/-}\">" \
    "$prefix/share/metainfo/io.github.zigzaggo.ZigZaggo.metainfo.xml" ||
    fail "no $lang summary in the metainfo"
done <"$(dirname "$0")/../po/LINGUAS"
# The installed runner finds the installed catalogues, however the language is chosen.
bash "$(dirname "$0")/installed_languages.sh" "$prefix/$bin/zigzaggo-script"

# Each icon is a PNG of its theme size (the width and height words of its header).
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/zigzaggo.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The desktop entry passes without a hint: one main category, so that menus list the game once.
hints=$(desktop-file-validate "$prefix/share/applications/zigzaggo.desktop") ||
  fail "desktop entry refused: $hints"
[ -z "$hints" ] || fail "desktop entry: $hints"
grep -qx 'Categories=Game;KidsGame;' "$prefix/share/applications/zigzaggo.desktop" ||
  fail "desktop entry categories"
# The software-centre description passes but for the home page's address, which the game does
# not have yet (AppStream 1.0 warns of it, 0.16 does not).
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.zigzaggo.ZigZaggo.metainfo.xml" \
  >"$work/metainfo.txt" 2>&1 || true
problems=$(grep -E '^ *[EW]: ' "$work/metainfo.txt" | grep -v ': url-homepage-missing$' || true)
[ -z "$problems" ] || fail "metainfo refused: $problems"
grep -qE 'Validation (was successful|failed: warnings: 1(,|$))' "$work/metainfo.txt" ||
  fail "metainfo: $(cat "$work/metainfo.txt")"
if command -v man >/dev/null; then
  for page in zigzaggo zigzaggo-tool zigzaggo-script; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/$page.6" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man6/$page.6" 2>/dev/null >"$work/page"
    for section in FILES ENVIRONMENT; do
      grep -qx "$section" "$work/page" || fail "manual page $page has no $section section"
    done
  done
fi
# Every command of the tool is in its manual page (where a hyphen is written \-).
"$prefix/$bin/zigzaggo-tool" --help | awk 'NR > 2 { print $1 }' | while read -r command; do
  grep -qF ".BI \"${command//-/\\-} \"" "$prefix/share/man/man6/zigzaggo-tool.6" ||
    fail "zigzaggo-tool $command is not in its manual page"
done

"$prefix/$bin/zigzaggo" --version | grep -qx 'zigzaggo [0-9.]*' || fail "--version"
set +e
"$prefix/$bin/zigzaggo" --no-such-option 2>"$work/err"
status=$?
set -e
[ "$status" = 2 ] && [ "$(wc -l <"$work/err")" = 1 ] || fail "a wrong option gave status $status"

# The installed game started from an empty folder moves into its data and plays its music.
bash "$(dirname "$0")/play_installed.sh" "$prefix/$bin/zigzaggo" "$prefix/share/zigzaggo"
echo "the installed game is complete"
