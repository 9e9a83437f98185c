#!/usr/bin/env bash
# flake.sh [RUNS] [BUILD_DIR] [REGEX]: runs the screen tests (ctest label x11)
# RUNS times in a row (default 20) while a build of the whole tree from
# scratch, in a folder of its own and on every core, keeps the machine busy;
# then prints how many runs each test passed. REGEX picks some of them by
# name. Logs of failing runs stay in BUILD_DIR/flake/.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build}
pick=()
[ -n "${3:-}" ] && pick=(-R "$3")
load=$build-flake-load
logs=$build/flake
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$build" -j "$jobs" >/dev/null || { echo "flake: the build failed" >&2; exit 1; }
cmake -S . -B "$load" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER_LAUNCHER= \
  -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null || exit 1

# The load runs in a session of its own, so that all of it can be stopped.
setsid bash -c "while :; do cmake --build '$load' --clean-first -j $jobs >/dev/null 2>&1; done" &
load_pid=$!
trap 'kill -- -$load_pid 2>/dev/null; wait $load_pid 2>/dev/null' EXIT

rm -rf "$logs"
mkdir -p "$logs"
declare -A passed seen
for run in $(seq "$runs"); do
  start=$SECONDS
  ctest --test-dir "$build" -L x11 "${pick[@]}" --output-on-failure >"$logs/run-$run.log" 2>&1
  failures=0
  while read -r name result; do
    seen[$name]=1
    if [ "$result" = Passed ]; then
      passed[$name]=$((${passed[$name]:-0} + 1))
    else
      failures=$((failures + 1))
    fi
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.*[ *]*([A-Za-z]+).*/\1 \2/p' "$logs/run-$run.log")
  [ "$failures" -eq 0 ] && rm -f "$logs/run-$run.log"
  echo "run $run of $runs: $failures failed, $((SECONDS - start)) s, load average $(cut -d' ' -f1 /proc/loadavg)"
done

echo
printf '%-90s %s\n' "test" "passed"
status=0
for name in $(printf '%s\n' "${!seen[@]}" | sort); do
  n=${passed[$name]:-0}
  printf '%-90s %d of %d\n' "$name" "$n" "$runs"
  [ "$n" -eq "$runs" ] || status=1
done
exit $status
