#!/usr/bin/env bash
# Builds, checks and plays the Debian package on a clean system of one Debian release, as a build
# daemon and a family's computer have it:
#   1. a minimal system made by debootstrap from the archive that this machine's apt sources name;
#   2. only what debian/control declares installed into it (apt-get build-dep, no recommends);
#   3. dpkg-buildpackage with every test, as a normal user whose PATH has no sbin folder;
#   4. that release's lintian --pedantic on the package and the source package, failing on any
#      error or warning;
#   5. the package installed with apt-get, and its autopkgtest run on that system (the installed
#      game played under a virtual display, the installed runner speaking the languages).
# The packages, the build log, lintian's report and the autopkgtest log land in
# build-chroot/SUITE/out/; each step's time is printed at the end. Needs root.
# Usage: scripts/chroot-build.sh bookworm|trixie [--keep | --prepare | --prepared]
#   --keep      keeps the system in build-chroot/SUITE/root, to look inside with chroot
#   --prepare   only makes the system and installs the build dependencies (steps 1 and 2), which
#               mostly wait for the archive and the disk: CI does it while it compiles elsewhere
#   --prepared  goes on from step 3 in the system that --prepare made
#   DEB_BUILD_OPTIONS  as for dpkg-buildpackage (default: parallel= every core)
#   ZZ_MIRROR   the Debian archive to use instead of the one apt's sources name
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/chroot-build.sh bookworm|trixie [--keep | --prepare | --prepared]"
suite=${1:-}
mode=${2:-all}
case "$suite" in
  bookworm | trixie) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$mode" in
  all | --keep | --prepare | --prepared) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
keep=0
[ "$mode" = all ] || [ "$mode" = --prepared ] || keep=1
[ "$(id -u)" = 0 ] || { echo "scripts/chroot-build.sh makes a system with debootstrap: run it as root" >&2; exit 2; }

# The host needs debootstrap to make the system and dpkg-dev to make the source package.
missing=()
for p in debootstrap dpkg-dev xz-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Debian archive of apt's sources (deb822 .sources files or one-line sources.list entries):
# the first address that ends in /debian.
archive() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] &&
      awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$f"
  done
  return 0
}
mirror=${ZZ_MIRROR:-$(archive | grep -E '/debian/?$' | head -n 1 || true)}
mirror=${mirror:-http://deb.debian.org/debian}

here="$top/build-chroot/$suite"
root="$here/root"
out="$here/out"
mounted=()
unmount_all() {
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[i]}
    umount -R "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  mounted=()
}
cleanup() {
  unmount_all
  if [ "$keep" = 0 ] && [ -d "$root" ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

steps=()
began=$(date +%s)
step_done() {
  local now
  now=$(date +%s)
  steps+=("$(printf '%-28s %4d s' "$1" $((now - began)))")
  began=$now
}
fail() {
  echo "FAIL ($suite): $*"
  exit 1
}

# Runs a command in the system as root, with a plain environment.
as_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# Runs a command in the system as the normal user who builds the package.
as_builder() {
  chroot --userspec=builder:builder --groups=builder "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin \
    HOME=/home/builder LANG=C.UTF-8 "$@"
}

# The system's own /proc and the host's devices (the virtual display's tests need /dev/shm and
# pseudo-terminals), unmounted again at the end.
mount_system() {
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mounted+=("$root/dev")
}

if [ "$mode" = --prepared ]; then
  [ -f "$here/prepared" ] || fail "no system made by --prepare in $root"
  name=$(cat "$here/prepared")
  rm -f "$here/prepared"
  mount_system
else
  # --- 1. The system ---
  [ -d "$root" ] && { umount -R "$root/dev" "$root/proc" 2>/dev/null || true; rm -rf --one-file-system "$root"; }
  rm -rf "$out" "$here/prepared"
  mkdir -p "$here" "$out"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$out/debootstrap.log" 2>&1 ||
    { tail -n 20 "$out/debootstrap.log"; fail "debootstrap $suite from $mirror"; }
  printf 'deb %s %s main\ndeb %s %s-updates main\n' "$mirror" "$suite" "$mirror" "$suite" \
    >"$root/etc/apt/sources.list"
  # The host's way out to the archive (a proxy, if apt has one) and its name service.
  apt-config dump | grep -i '::proxy' >"$root/etc/apt/apt.conf.d/01proxy" || rm -f "$root/etc/apt/apt.conf.d/01proxy"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  # A throwaway system: dpkg need not wait for the disk, apt fetches no translated descriptions
  # and man-db does not index the pages of every package installed.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
  echo 'Acquire::Languages "none";' >"$root/etc/apt/apt.conf.d/02no-languages"
  mount_system
  as_root apt-get update -qq >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; fail "apt-get update"; }
  as_root useradd --create-home --user-group builder
  echo 'man-db man-db/auto-update boolean false' | as_root debconf-set-selections
  step_done "system ($suite)"

  # --- 2. What debian/control declares, and nothing else ---
  src=$("$top/scripts/source-package.sh" "$root/build")
  name=${src##*/}
  as_root chown -R builder:builder /build
  as_root apt-get install -y -qq --no-install-recommends build-essential >>"$out/apt.log" 2>&1 ||
    { tail -n 30 "$out/apt.log"; fail "apt-get install build-essential"; }
  as_root apt-get build-dep -y -qq --no-install-recommends "/build/$name" >>"$out/apt.log" 2>&1 ||
    { tail -n 30 "$out/apt.log"; fail "apt-get build-dep"; }
  step_done "build dependencies"
  if [ "$mode" = --prepare ]; then
    echo "$name" >"$here/prepared"
    echo "Steps on $suite:"
    printf '  %s\n' "${steps[@]}"
    echo "$suite: the system is ready for scripts/chroot-build.sh $suite --prepared"
    exit 0
  fi
fi

# --- 3. The package, with its tests ---
options=${DEB_BUILD_OPTIONS:-}
case " $options " in *" parallel="*) ;; *) options="${options:+$options }parallel=$(nproc)" ;; esac
as_builder sh -c "cd /build/$name && DEB_BUILD_OPTIONS='$options' dpkg-buildpackage -us -uc -b" \
  >"$out/build.log" 2>&1 || { tail -n 80 "$out/build.log"; fail "dpkg-buildpackage (the whole log: $out/build.log)"; }
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$out/build.log" || true
step_done "dpkg-buildpackage"

# --- 4. lintian of this release ---
as_root apt-get install -y -qq --no-install-recommends lintian >>"$out/apt.log" 2>&1 ||
  { tail -n 30 "$out/apt.log"; fail "apt-get install lintian"; }
lintian_status=0
as_builder sh -c "bash /build/$name/scripts/lintian.sh /build/zigzaggo_*.changes /build/zigzaggo_*.dsc" \
  >"$out/lintian.txt" 2>&1 || lintian_status=$?
echo "lintian ($(as_root dpkg-query -W -f='${Version}' lintian)):"
sed 's/^/  /' "$out/lintian.txt"
[ "$lintian_status" = 0 ] || fail "lintian found an error or warning"
step_done "lintian"

# --- 5. Installed as a family installs it, and its autopkgtest ---
# The package's contents and dependencies, then installed with apt-get, played and removed again.
as_root sh -c "bash /build/$name/tests/deb_check.sh /build/zigzaggo_*.deb" >"$out/deb_check.log" 2>&1 ||
  { cat "$out/deb_check.log"; fail "the installed package"; }
tail -n 1 "$out/deb_check.log"
as_root apt-get install -y -qq --no-install-recommends autopkgtest >>"$out/apt.log" 2>&1 ||
  { tail -n 30 "$out/apt.log"; fail "apt-get install autopkgtest"; }
test_status=0
as_root sh -c "autopkgtest -B /build/zigzaggo_*.deb /build/$name -- null" >"$out/autopkgtest.log" 2>&1 ||
  test_status=$?
echo "autopkgtest:"
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,$p' "$out/autopkgtest.log" | sed 's/^/  /'
[ "$test_status" = 0 ] || { tail -n 40 "$out/autopkgtest.log"; fail "autopkgtest (status $test_status)"; }
step_done "install and autopkgtest"

cp "$root"/build/zigzaggo*.deb "$root"/build/zigzaggo_*.changes "$root"/build/zigzaggo_*.buildinfo "$out/"
echo "Steps on $suite:"
printf '  %s\n' "${steps[@]}"
echo "$suite: the package built and passed its tests, lintian and autopkgtest"
