#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS: runs each fuzz target for SECONDS from its seed
# corpus (fuzz/corpus/<target>), in a scratch copy so the seeds stay small.
# A failing input is kept in fuzz-out/ and fails the run.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
secs=${2:-600}
status=0
mkdir -p fuzz-out
for bin in "$build"/fuzz/*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "-- $name for ${secs}s"
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="fuzz-out/$name-" "$work" >"fuzz-out/$name.log" 2>&1
  rc=$?
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "fuzz-out/$name.log" || true
  if [ $rc -ne 0 ]; then
    echo "fuzz: $name failed (status $rc); see fuzz-out/$name.log" >&2
    tail -n 40 "fuzz-out/$name.log" >&2
    status=1
  fi
  rm -rf "$work"
done
exit $status
