#!/usr/bin/env bash
# Builds the programs and runs the launcher on the bundled sample disc. Only
# the programs are built here; ./scripts/test.sh builds and runs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target RVTLauncher IniCreator rvt-descriptor
root=$PWD
cd sample-disc
if [ -x "$root/build/bin/RVTLauncher" ]; then
  exec bash "$root/scripts/run-launcher.sh" "$root/build/bin/RVTLauncher"
fi
exec "$root/build/bin/rvt-descriptor" show rvt.ini
