#!/bin/sh
# make_bare_root.sh DIR [SUITE [PACKAGES]]: makes DIR a bare Debian root of
# SUITE (bookworm unless given), once: minbase with PACKAGES (comma
# separated; by default the X client libraries and fontconfig) and nothing
# else (no Qt, no GLib unless asked for). Roots are kept: a root made before
# is used again. Exits 77 with the reason when it cannot (not root, no
# debootstrap, no network to the Debian archive).
set -u
root=$1
suite=${2:-bookworm}
packages=${3:-libx11-6,libx11-xcb1,libxcb1,fontconfig}
[ -f "$root/.complete" ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "skipped: making a Debian root with debootstrap needs root"
  exit 77
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "skipped: debootstrap is not installed (Debian package debootstrap)"
  exit 77
fi
for tool in unshare chroot mount; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done
mirror=${RVT_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# Two tests may want the same root at once: one makes it, the other waits.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
[ -f "$root/.complete" ] && exit 0
rm -rf "$root.partial"
# The downloaded packages are kept beside the roots, so a root made again
# (a new build tree, another suite) fetches only what is new.
cache=${RVT_DEBOOTSTRAP_CACHE:-$(dirname "$root")/debootstrap-cache}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
if ! debootstrap --variant=minbase --cache-dir="$cache" --include="$packages" \
    "$suite" "$root.partial" "$mirror" >"$root.log" 2>&1; then
  tail -n 5 "$root.log"
  rm -rf "$root.partial"
  echo "skipped: debootstrap could not make the $suite root from $mirror (see $root.log)"
  exit 77
fi
# The packages' archives are not needed any more.
rm -rf "$root.partial/var/cache/apt/archives/"*.deb "$root.partial/var/lib/apt/lists/"*
mkdir -p "$root.partial/media/disc"
rm -rf "$root"
mv "$root.partial" "$root"
touch "$root/.complete"
