#!/usr/bin/env bash
# Makes the Debian package from a built build folder (default build/) and
# checks it with lintian; any error fails.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -rf "$build/package"
if ! (cd "$build" && cpack --config CPackConfig.cmake) >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log" >&2
  exit 1
fi
deb=$(ls "$build"/package/*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Recommends\|Installed-Size\):/  \1:/p'
# lintian leaves scratch files behind in TMPDIR: keep them in the build tree.
mkdir -p "$build/package/tmp"
TMPDIR=$(cd "$build/package/tmp" && pwd) lintian --fail-on error "$deb"
echo "lintian: no errors"
