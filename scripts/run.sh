#!/usr/bin/env bash
# Builds the programs and runs the launcher on the bundled sample disc.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
root=$PWD
cd sample-disc
if [ -x "$root/build/bin/RVTLauncher" ]; then
  exec bash "$root/scripts/run-launcher.sh" "$root/build/bin/RVTLauncher"
fi
exec "$root/build/bin/rvt-descriptor" show rvt.ini
