#!/usr/bin/env bash
# install_test.sh BUILD_DIR ID_PREFIX VERSION TREE_TYPE SAMPLE_DISC "PROGRAMS"
# Installs the build into a scratch prefix and checks the result with the
# desktop's own tools: what is installed, the validators, the MIME database
# and what GIO makes of a descriptor file and of a disc folder.
set -euo pipefail
build=$1 prefix_id=$2 version=$3 tree_type=$4 sample=$5
read -r -a programs <<<"$6"

work=$(mktemp -d "${TMPDIR:-/tmp}/rvt-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The desktop looks only here, and at the system's data; no session bus.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
export GIO_USE_VFS=local

p=$work/prefix
cmake --install "$build" --prefix "$p" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
share=$p/share

# The programs, and nothing of the tests, benchmarks, fuzzers or generators.
expected=$(printf '%s\n' "${programs[@]}" | sort)
actual=$(ls "$p/bin" | sort)
[ "$actual" = "$expected" ] || fail "bin/ holds [$actual], expected [$expected]"
if stray=$(find "$p" -type f \( -name '*test*' -o -name 'bench_*' -o -name 'fuzz_*' -o -name 'rvt-art' \
    -o -name 'rvt_*' -o -name '*.a' \) | grep .); then
  fail "installed what is not for users: $stray"
fi

# Desktop entries, metadata and manual pages, one set per program.
for app in RVTLauncher IniCreator; do
  id=$prefix_id.$app
  entry=$share/applications/$id.desktop
  meta=$share/metainfo/$id.metainfo.xml
  if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then fail "desktop-file-validate $entry: $out"; fi
  if ! out=$(appstreamcli validate --no-net "$meta" 2>&1); then fail "appstreamcli validate $meta: $out"; fi
  grep -q "<release version=\"$version\"" "$meta" || fail "$meta does not name release $version"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "$meta: launchable"
  grep -qx "Icon=$id" "$entry" || fail "$entry: Icon"
  for size in 48 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/$id.png
    [ "$(identify -format '%w %h' "$icon" 2>/dev/null)" = "$size $size" ] || fail "$icon is not a $size x $size picture"
  done
done
for program in "${programs[@]}"; do
  page=$share/man/man1/$program.1.gz
  grep -q '^\.SH NAME' <<<"$(zcat "$page" 2>/dev/null)" || fail "no manual page $page"
done
grep -qx 'MimeType=application/x-rvt-descriptor;' "$share/applications/$prefix_id.IniCreator.desktop" ||
  fail "IniCreator's entry does not open descriptors"
grep -qx 'MimeType=x-content/x-rvt-movie-disc;' "$share/applications/$prefix_id.RVTLauncher.desktop" ||
  fail "RVTLauncher's entry does not open movie discs"

# The MIME types, as the desktop sees them.
update-mime-database "$share/mime" 2>/dev/null
update-desktop-database -q "$share/applications" 2>/dev/null || true
export XDG_DATA_DIRS=$share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
export PATH=$p/bin:$PATH  # the entries' TryExec

content_type() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
mkdir -p "$work/files"
for name in RvT.INI rvt.ini RVT.INI; do
  printf 'Title\r\n' >"$work/files/$name"
  got=$(content_type "$work/files/$name")
  [ "$got" = application/x-rvt-descriptor ] || fail "gio info $name: $got"
done
printf 'Title\r\n' >"$work/files/rvt.ini.bak"
got=$(content_type "$work/files/rvt.ini.bak")
[ "$got" != application/x-rvt-descriptor ] || fail "rvt.ini.bak is typed as a descriptor"

# A disc folder: the content type GIO finds for a mounted volume's tree,
# ahead of the software type autorun.sh gives.
cp -r "$sample" "$work/disc"
gio info "$work/disc" >/dev/null || fail "gio info on the disc folder"
types=$("$tree_type" "$work/disc")
[ "$(head -n1 <<<"$types")" = x-content/x-rvt-movie-disc ] || fail "disc folder types: $(echo $types)"
grep -qx x-content/unix-software <<<"$types" || fail "the sample disc lost its autorun.sh type: $(echo $types)"
mkdir -p "$work/upper" "$work/none"
printf 'Title\r\n' >"$work/upper/RVT.INI"
printf 'Title\r\n' >"$work/none/readme.txt"
[ "$("$tree_type" "$work/upper" | sed -n 1p)" = x-content/x-rvt-movie-disc ] || fail "RVT.INI folder not a movie disc"
! grep -q x-rvt-movie-disc <<<"$("$tree_type" "$work/none")" || fail "a folder without rvt.ini is a movie disc"

# And the programs that open them.
# (Whole outputs first: grep -q leaving early would fail the pipe.)
handlers=$(gio mime x-content/x-rvt-movie-disc)
grep -q "^Default application .*: $prefix_id.RVTLauncher.desktop" <<<"$handlers" || fail "movie discs: $handlers"
handlers=$(gio mime application/x-rvt-descriptor)
grep -q "$prefix_id.IniCreator.desktop" <<<"$handlers" || fail "descriptors: $handlers"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree: every check passed"
