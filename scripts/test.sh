#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: once plain, once
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a short smoke run
# of each fuzz target over its seed corpus. Every stage runs even when an
# earlier one failed; the summary at the end gives each stage's result and
# time, and the script fails when any stage did.
set -uo pipefail
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
CACHE=()
if command -v ccache >/dev/null 2>&1; then
  CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

names=()
results=()
failed=0

# stage NAME COMMAND...: runs the command, notes its result and time.
stage() {
  local name=$1
  shift
  echo
  echo "== $name"
  local start=$SECONDS
  local result=ok
  if ! "$@"; then
    result=FAILED
    failed=1
  fi
  names+=("$name")
  results+=("$(printf '%-7s %5d s' "$result" $((SECONDS - start)))")
}

plain() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CACHE[@]}" >/dev/null &&
    cmake --build build -j "$JOBS" &&
    ctest --test-dir build --output-on-failure -j "$JOBS"
}

sanitizers() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRVT_SANITIZE=ON -DRVT_BUILD_BENCH=OFF \
    "${CACHE[@]}" >/dev/null &&
    cmake --build build-asan -j "$JOBS" &&
    # Leaks inside the GUI libraries' one-time caches are not ours to fix.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE nosan
}

fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRVT_BUILD_FUZZ=ON "${CACHE[@]}" >/dev/null &&
    cmake --build build-fuzz -j "$JOBS" --target fuzzers &&
    bash scripts/fuzz.sh build-fuzz 5
}

stage "setup" bash scripts/setup.sh
stage "plain build and tests" plain
stage "Debian package" bash scripts/package.sh build
stage "sanitizer build and tests" sanitizers
stage "fuzz smoke" fuzz

echo
echo "== summary"
for i in "${!names[@]}"; do
  printf '%-28s %s\n' "${names[$i]}" "${results[$i]}"
done
exit $failed
