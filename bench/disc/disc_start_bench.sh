#!/usr/bin/env bash
# The disc runtime on the medium: its size, what a first (cold) start reads
# from the disc, and the time until the main window maps. Needs root (loop
# devices, dropping the page cache, a block I/O cgroup), Xvfb and xdotool.
#   bash bench/disc/disc_start_bench.sh [BUILD_DIR] [RUNS] [REFERENCE_BUILD_DIR]
# With REFERENCE_BUILD_DIR (another build of the project, for instance of an
# earlier commit), both are measured in the same run and every figure of
# BUILD_DIR is also given as a ratio to the reference's.
#
# The disc is a loop device over an image of the sample disc built by that
# build's rvt-disc. Before each cold start the page cache is dropped and the
# loop device is fresh, so every byte the start needs comes from the "disc";
# its statistics count them, and the block trace (when tracefs is there)
# counts the seeks. The kernel mounts the ISO image when it knows iso9660;
# otherwise fuseiso reads it (the loop device then reads ahead nothing
# itself, FUSE's file read-ahead plays the drive's part), and an ext2 image
# of the same tree shows what the kernel itself would read.
#
# The 16x DVD model: about 21 MB/s and about 100 ms per seek. The model is
# checked against a throttled device: the plain image's cold start again,
# with the reading process limited to a 16x DVD's inner-edge rate (9 MB/s)
# through the block I/O cgroup. No seek time is added (that would need
# device-mapper's dm-delay, which this kernel may lack), so the check
# compares the throttled time with the model's reading time at 9 MB/s.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
reference=""
[ -n "${3:-}" ] && reference=$(cd "$3" && pwd)
title='Kelpa launching system V1.1'

[ "$(id -u)" = 0 ] || { echo "disc_start_bench: needs root (loop devices, drop_caches)" >&2; exit 1; }
for tool in Xvfb xdotool losetup mke2fs bc; do
  command -v "$tool" >/dev/null || { echo "disc_start_bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "$build/disc-bench.XXXXXX")
xvfb_pid=""
mounted=""
loop=""
cgroup=""
cleanup() {
  [ -n "$mounted" ] && { fusermount -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null || true; }
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$cgroup" ] && rmdir "$cgroup" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# Home, XDG, runtime and temporary folders in the work folder (the XDG ones
# where they are by default, under HOME), and no session bus: nothing
# reaches the user's home, /tmp or desktop.
export WINEPREFIX="$work/wine" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
  DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share" \
  XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$WINEPREFIX/drive_c/windows/system" "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" \
  "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
: >"$WINEPREFIX/drive_c/windows/system/Kelpac32.dll"
unset QT_QPA_PLATFORM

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

# A block I/O cgroup that limits reading from one device, when the kernel
# has one (cgroup v2's io.max, or v1's blkio throttle).
throttle_file=""
if [ -f /sys/fs/cgroup/cgroup.controllers ] && grep -qw io /sys/fs/cgroup/cgroup.controllers; then
  cgroup=/sys/fs/cgroup/rvt-disc-bench.$$
  mkdir "$cgroup" && throttle_file=io.max && throttle_kind="cgroup v2 io.max"
elif [ -d /sys/fs/cgroup/blkio ]; then
  cgroup=/sys/fs/cgroup/blkio/rvt-disc-bench.$$
  mkdir "$cgroup" && throttle_file=blkio.throttle.read_bps_device && throttle_kind="cgroup v1 blkio throttle"
fi
throttle_rate=9000000

# One cold start from IMAGE mounted as KIND (iso9660, ext2 or fuseiso), with
# THROTTLE (1) limiting the reads: prints "ms bytes requests seeks gap".
cold_start() {
  local image=$1 kind=$2 throttle=${3:-0} dev minor before after ms seeks="- 0" reader
  loop=$(losetup -f --show -r "$image")
  dev=$(basename "$loop"); minor=${dev#loop}
  mounted="$work/mnt"; mkdir -p "$mounted"
  if [ "$throttle" = 1 ]; then
    if [ "$throttle_file" = io.max ]; then
      echo "7:$minor rbps=$throttle_rate" >"$cgroup/io.max"
    else
      echo "7:$minor $throttle_rate" >"$cgroup/$throttle_file"
    fi
  fi
  if [ "$kind" = fuseiso ]; then
    echo 0 >"/sys/block/$dev/queue/read_ahead_kb"
    if [ "$throttle" = 1 ]; then
      # fuseiso reads the device: it goes into the cgroup (and only it).
      sh -c 'echo $$ > "$1/cgroup.procs"; exec fuseiso -p "$2" "$3"' sh "$cgroup" "$loop" "$mounted"
    else
      fuseiso -p "$loop" "$mounted"
    fi
  else
    echo 128 >"/sys/block/$dev/queue/read_ahead_kb"
    mount -t "$kind" -o ro "$loop" "$mounted"
  fi
  # A first start: nothing kept from an earlier one in the user's cache.
  rm -rf "$HOME/.cache/rvt-disc"
  sync; echo 3 >/proc/sys/vm/drop_caches
  before=$(awk '{print $1, $3}' "/sys/block/$dev/stat")
  if [ $have_trace = 1 ]; then
    echo 0 >"$tracefs/tracing_on"; echo >"$tracefs/trace"
    echo "dev == $(( (7 << 20) | minor ))" >"$tracefs/events/block/block_rq_issue/filter"
    echo 1 >"$tracefs/events/block/block_rq_issue/enable"
    echo 1 >"$tracefs/tracing_on"
  fi
  if [ "$throttle" = 1 ] && [ "$kind" != fuseiso ]; then
    # The kernel reads in the reader's name: the start goes into the cgroup.
    ms=$(echo "$BASHPID" >"$cgroup/cgroup.procs" && time_to_map "$mounted")
  else
    ms=$(time_to_map "$mounted")
  fi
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
  if [ "$throttle" = 1 ]; then
    if [ "$throttle_file" = io.max ]; then echo "7:$minor rbps=max" >"$cgroup/io.max"
    else echo "7:$minor 0" >"$cgroup/$throttle_file"; fi
  fi
  losetup -d "$loop"; loop=""
  set -- $before $after
  echo "$ms $(( ($4 - $2) * 512 )) $(( $3 - $1 )) $seeks"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bytes_of() { du -s --block-size=1 --apparent-size "$@" | awk '{s+=$1} END {print s}'; }
mb() { echo "$1 / 1000000" | bc -l; }
ratio() { if [ "${2:-0}" = 0 ] || [ -z "${2:-}" ]; then echo "-"; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi; }

if grep -qw iso9660 /proc/filesystems; then iso_kind=iso9660; else iso_kind=fuseiso; fi
command -v fuseiso >/dev/null || [ $iso_kind = iso9660 ] || iso_kind=""

# measure NAME BUILD: every figure of one build, as NAME_* variables.
declare -A fig
measure() {
  local name=$1 b=$2 dir="$work/$1" medium results
  mkdir -p "$dir"
  "$b/bin/rvt-disc" build sample-disc "$dir/disc" >/dev/null
  "$b/bin/rvt-disc" build sample-disc --iso "$dir/plain.iso" >/dev/null
  "$b/bin/rvt-disc" build --zisofs sample-disc --iso "$dir/zisofs.iso" >/dev/null
  mke2fs -q -t ext2 -b 4096 -d "$dir/disc" "$dir/disc.ext2" 160M
  fig[$name,size]=$(bytes_of "$dir/disc/.rvt" "$dir/disc/RVTLauncher" "$dir/disc/autorun.sh")
  fig[$name,files]=$(find "$dir/disc/.rvt" -type f | wc -l)
  fig[$name,plain_image]=$(stat -c %s "$dir/plain.iso")
  fig[$name,zisofs_image]=$(stat -c %s "$dir/zisofs.iso")
  # Warm: the installed build, and the disc folder, each after a first start.
  time_to_map sample-disc "$b/bin/RVTLauncher" >/dev/null
  fig[$name,warm_installed]=$(for _ in $(seq "$runs"); do time_to_map sample-disc "$b/bin/RVTLauncher"; done | median)
  time_to_map "$dir/disc" >/dev/null
  fig[$name,warm_disc]=$(for _ in $(seq "$runs"); do time_to_map "$dir/disc"; done | median)
  local media=("ext2 $dir/disc.ext2 ext2")
  [ -n "$iso_kind" ] && media+=("plain $dir/plain.iso $iso_kind" "zisofs $dir/zisofs.iso $iso_kind")
  for medium in "${media[@]}"; do
    set -- $medium
    results=$(for _ in $(seq "$runs"); do cold_start "$2" "$3"; done)
    fig[$name,$1,kind]=$3
    fig[$name,$1,ms]=$(echo "$results" | awk '{print $1}' | median)
    fig[$name,$1,bytes]=$(echo "$results" | awk '{print $2}' | median)
    fig[$name,$1,reqs]=$(echo "$results" | awk '{print $3}' | median)
    fig[$name,$1,seeks]=$(echo "$results" | awk '{print $4}' | median)
    local gaps seeks=${fig[$name,$1,seeks]}
    gaps=$(echo "$results" | awk '{print $5}' | median)
    [ "$seeks" = "-" ] && seeks=${fig[$name,$1,reqs]}
    fig[$name,$1,dvd]=$(echo "(${fig[$name,$1,bytes]} + $gaps) / 21000000 + $seeks * 0.1" | bc -l)
    fig[$name,$1,inner]=$(echo "(${fig[$name,$1,bytes]} + $gaps) / $throttle_rate" | bc -l)
  done
  if [ -n "$throttle_file" ] && [ -n "$iso_kind" ]; then
    fig[$name,throttled]=$(for _ in $(seq "$runs"); do cold_start "$dir/plain.iso" "$iso_kind" 1; done |
      awk '{print $1}' | median)
  fi
}

measure new "$build"
[ -n "$reference" ] && measure ref "$reference"

report() {
  local name=$1 label=$2 r=${3:-}
  echo "== $label"
  printf 'Runtime on the disc: %.1f MB (%s files)%s; images of the sample disc: %.1f MB plain, %.1f MB with zisofs\n' \
    "$(mb "${fig[$name,size]}")" "${fig[$name,files]}" "${r:+, $(ratio "${fig[$name,size]}" "${fig[$r,size]}") x the reference}" \
    "$(mb "${fig[$name,plain_image]}")" "$(mb "${fig[$name,zisofs_image]}")"
  echo "Warm start to map (the baseline): installed build ${fig[$name,warm_installed]} ms; disc runtime from a" \
       "folder in the page cache ${fig[$name,warm_disc]} ms, $(ratio "${fig[$name,warm_disc]}" "${fig[$name,warm_installed]}")" \
       "x the installed build's"
  printf '%-18s %8s %9s %9s %8s %6s %9s' medium "cold ms" "cold/inst" "MB read" requests seeks "16x DVD s"
  [ -n "$r" ] && printf ' %8s %8s %8s %8s' "MB xref" "req xref" "seek xref" "DVD xref"
  echo
  for medium in ext2 plain zisofs; do
    [ -n "${fig[$name,$medium,ms]:-}" ] || continue
    printf '%-18s %8d %9.2f %9.2f %8d %6s %9.2f' "$medium (${fig[$name,$medium,kind]})" "${fig[$name,$medium,ms]}" \
      "$(echo "${fig[$name,$medium,ms]} / ${fig[$name,warm_installed]}" | bc -l)" \
      "$(mb "${fig[$name,$medium,bytes]}")" "${fig[$name,$medium,reqs]}" "${fig[$name,$medium,seeks]}" "${fig[$name,$medium,dvd]}"
    if [ -n "$r" ]; then
      printf ' %8s %8s %8s %8s' "$(ratio "${fig[$name,$medium,bytes]}" "${fig[$r,$medium,bytes]}")" \
        "$(ratio "${fig[$name,$medium,reqs]}" "${fig[$r,$medium,reqs]}")" \
        "$(ratio "${fig[$name,$medium,seeks]}" "${fig[$r,$medium,seeks]}")" \
        "$(ratio "${fig[$name,$medium,dvd]}" "${fig[$r,$medium,dvd]}")"
    fi
    echo
  done
  if [ -n "${fig[$name,throttled]:-}" ]; then
    printf 'Throttled check (%s, %d MB/s, no seek time): plain image cold start %d ms; the model reads %.2f MB in %.2f s at that rate\n' \
      "$throttle_kind" $((throttle_rate / 1000000)) "${fig[$name,throttled]}" "$(mb "${fig[$name,plain,bytes]}")" "${fig[$name,plain,inner]}"
  fi
}
report new "$build" "${reference:+ref}"
[ -n "$reference" ] && report ref "reference: $reference"
cat <<'EOF'
(MB = 10^6 bytes. "cold ms": a first start from the image until the window maps; "cold/inst": that
time divided by the installed build's warm start (a disc against the installed program, not a
disc against itself); "16x DVD s": the model, bytes read at 21 MB/s plus 100 ms per seek;
"xref": this build's figure divided by the reference's, measured in this run.
Goals: at most 12 MB read and at most 1.5 s in the model at a first start from the plain image.)
EOF
