#!/usr/bin/env bash
# The disc runtime on the medium: its size, the bytes a first (cold) start
# reads from the disc, and the time until the main window maps, against the
# installed build started warm. Needs root (loop devices, dropping the page
# cache), Xvfb and xdotool.
#   bash bench/disc/disc_start_bench.sh [BUILD_DIR] [RUNS]
#
# The disc is a loop device over an image of the sample disc built by
# rvt-disc, read ahead 128 KiB at a time like an optical drive. Before each
# cold start the page cache is dropped and the loop device is fresh, so every
# byte the start needs comes from the "disc"; its statistics count them, and
# the block trace (when tracefs is there) counts the seeks. The kernel mounts
# the ISO image when it knows iso9660; otherwise fuseiso reads it (the loop
# device then reads ahead nothing itself, FUSE's file read-ahead plays the
# drive's part), and an ext2 image of the same tree shows what the kernel
# itself would read.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
title='Kelpa launching system V1.1'

[ "$(id -u)" = 0 ] || { echo "disc_start_bench: needs root (loop devices, drop_caches)" >&2; exit 1; }
for tool in Xvfb xdotool losetup mke2fs; do
  command -v "$tool" >/dev/null || { echo "disc_start_bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "$build/disc-bench.XXXXXX")
xvfb_pid=""
mounted=""
loop=""
cleanup() {
  [ -n "$mounted" ] && { fusermount -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null || true; }
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX="$work/wine" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
mkdir -p "$WINEPREFIX/drive_c/windows/system" "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
: >"$WINEPREFIX/drive_c/windows/system/Kelpac32.dll"
unset QT_QPA_PLATFORM

"$build/bin/rvt-disc" build sample-disc "$work/disc" >/dev/null
"$build/bin/rvt-disc" build sample-disc --iso "$work/plain.iso" >/dev/null
"$build/bin/rvt-disc" build --zisofs sample-disc --iso "$work/zisofs.iso" >/dev/null
mke2fs -q -t ext2 -b 4096 -d "$work/disc" "$work/disc.ext2" 160M

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Starts `sh autorun.sh` in $1 (or RVTLauncher when $2 is given) and prints
# the milliseconds until the main window maps; the launcher is then ended.
time_to_map() {
  local dir=$1 program=${2:-} start id pid
  start=$(now_ms)
  if [ -n "$program" ]; then
    (cd "$dir" && exec "$program" >/dev/null 2>&1) &
  else
    (cd "$dir" && exec sh autorun.sh >/dev/null 2>&1) &
  fi
  pid=$!
  id=""
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ $(( $(now_ms) - start )) -gt 60000 ] && { echo "no window" >&2; return 1; }
  done
  echo $(( $(now_ms) - start ))
  sleep 1  # what the start reads after the window maps counts too
  kill "$(xdotool getwindowpid "$id")" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

tracefs=/sys/kernel/tracing
have_trace=0
if [ -d "$tracefs/events/block/block_rq_issue" ] || mount -t tracefs nodev "$tracefs" 2>/dev/null; then
  [ -d "$tracefs/events/block/block_rq_issue" ] && have_trace=1
fi

# One cold start from IMAGE mounted as KIND (iso9660, ext2 or fuseiso):
# prints "ms bytes requests seeks".
cold_start() {
  local image=$1 kind=$2 dev minor before after ms seeks="- 0"
  loop=$(losetup -f --show -r "$image")
  dev=$(basename "$loop"); minor=${dev#loop}
  mounted="$work/mnt"; mkdir -p "$mounted"
  if [ "$kind" = fuseiso ]; then
    echo 0 >"/sys/block/$dev/queue/read_ahead_kb"
    fuseiso -p "$loop" "$mounted"
  else
    echo 128 >"/sys/block/$dev/queue/read_ahead_kb"
    mount -t "$kind" -o ro "$loop" "$mounted"
  fi
  sync; echo 3 >/proc/sys/vm/drop_caches
  before=$(awk '{print $1, $3}' "/sys/block/$dev/stat")
  if [ $have_trace = 1 ]; then
    echo 0 >"$tracefs/tracing_on"; echo >"$tracefs/trace"
    echo "dev == $(( (7 << 20) | minor ))" >"$tracefs/events/block/block_rq_issue/filter"
    echo 1 >"$tracefs/events/block/block_rq_issue/enable"
    echo 1 >"$tracefs/tracing_on"
  fi
  ms=$(time_to_map "$mounted")
  after=$(awk '{print $1, $3}' "/sys/block/$dev/stat")
  if [ $have_trace = 1 ]; then
    echo 0 >"$tracefs/tracing_on"
    echo 0 >"$tracefs/events/block/block_rq_issue/enable"
    echo 0 >"$tracefs/events/block/block_rq_issue/filter"
    # A request that does not start where the one before ended is a seek,
    # unless it skips less than 128 KiB forward: a drive reads through such
    # a gap (counted as read) rather than seeking.
    seeks=$(sed -nE 's/.*block_rq_issue: [0-9]+,[0-9]+ [A-Z]+ [0-9]+ \(.*\) ([0-9]+) \+ ([0-9]+).*/\1 \2/p' \
      "$tracefs/trace" | awk '{d = $1 - prev; if (NR > 1 && d != 0) { if (d > 0 && d < 256) gap += d; else k++ }
                               prev = $1 + $2} END {print k + 1, gap * 512}')
  fi
  if [ "$kind" = fuseiso ]; then fusermount -u "$mounted"; else umount "$mounted"; fi
  mounted=""
  losetup -d "$loop"; loop=""
  set -- $before $after
  echo "$ms $(( ($4 - $2) * 512 )) $(( $3 - $1 )) $seeks"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

bytes_of() { du -s --block-size=1 --apparent-size "$@" | awk '{s+=$1} END {print s}'; }
runtime_bytes=$(bytes_of "$work/disc/.rvt" "$work/disc/RVTLauncher" "$work/disc/autorun.sh")
printf 'Runtime on the disc: %.1f MB (%s files); images of the sample disc: %.1f MB plain, %.1f MB with zisofs\n' \
  "$(echo "$runtime_bytes / 1000000" | bc -l)" "$(find "$work/disc/.rvt" -type f | wc -l)" \
  "$(echo "$(stat -c %s "$work/plain.iso") / 1000000" | bc -l)" "$(echo "$(stat -c %s "$work/zisofs.iso") / 1000000" | bc -l)"

# Warm: the installed build, and the disc folder, each after a first start.
time_to_map sample-disc "$build/bin/RVTLauncher" >/dev/null
warm=$(for _ in $(seq "$runs"); do time_to_map sample-disc "$build/bin/RVTLauncher"; done | median)
time_to_map "$work/disc" >/dev/null
warm_disc=$(for _ in $(seq "$runs"); do time_to_map "$work/disc"; done | median)
echo "Warm start to map: installed build $warm ms, disc runtime from a warm folder $warm_disc ms"

if grep -qw iso9660 /proc/filesystems; then iso_kind=iso9660; else iso_kind=fuseiso; fi
command -v fuseiso >/dev/null || [ $iso_kind = iso9660 ] || iso_kind=""
printf '%-22s %8s %8s %9s %8s %6s %9s\n' medium "map ms" "x warm" "MB read" requests seeks "16x DVD s"
media=("ext2 $work/disc.ext2 ext2")
[ -n "$iso_kind" ] && media+=("iso $work/plain.iso $iso_kind" "iso+zisofs $work/zisofs.iso $iso_kind")
for medium in "${media[@]}"; do
  set -- $medium
  name="$1 ($3)"; image=$2; kind=$3
  results=$(for _ in $(seq "$runs"); do cold_start "$image" "$kind"; done)
  ms=$(echo "$results" | awk '{print $1}' | median)
  bytes=$(echo "$results" | awk '{print $2}' | median)
  reqs=$(echo "$results" | awk '{print $3}' | median)
  seeks=$(echo "$results" | awk '{print $4}' | median)
  gaps=$(echo "$results" | awk '{print $5}' | median)
  # A 16x DVD drive: about 21 MB/s and about 100 ms per seek.
  dvd=$(echo "($bytes + $gaps) / 21000000 + ${seeks/-/$reqs} * 0.1" | bc -l)
  printf '%-22s %8d %8.1f %9.2f %8d %6s %9.1f\n' "$name" "$ms" "$(echo "$ms / $warm" | bc -l)" \
    "$(echo "$bytes / 1000000" | bc -l)" "$reqs" "$seeks" "$dvd"
done
echo "(MB = 10^6 bytes; goal: at most 12 MB read at the first start)"
