#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: once plain, once
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a short smoke run
# of each fuzz target over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)

echo "== plain build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== Debian package"
bash scripts/package.sh build

echo "== sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRVT_SANITIZE=ON -DRVT_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
# Leaks inside the GUI libraries' one-time caches are not ours to fix.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE nosan

echo "== fuzz smoke"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRVT_BUILD_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzzers
bash scripts/fuzz.sh build-fuzz 5
