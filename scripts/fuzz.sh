#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS: runs each fuzz target for SECONDS from its seed
# corpus (fuzz/corpus/<target>), in a scratch copy so the seeds stay small.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
secs=${2:-600}
for bin in "$build"/fuzz/*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "-- $name for ${secs}s"
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 \
    | grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|Done' || true
  rm -rf "$work"
  # A crash leaves a crash-/timeout-/oom- file and a non-zero status above;
  # check for those artefacts explicitly since grep hides the status.
  if ls crash-* timeout-* oom-* leak-* >/dev/null 2>&1; then
    echo "fuzz: $name found a failing input" >&2
    exit 1
  fi
done
