#!/bin/sh
# Started by the desktop when this disc is inserted (the autostart convention
# for removable media): run the launcher from the disc's root folder, where it
# finds rvt.ini.
cd "$(dirname "$0")" || exit 1
if [ -x ./RVTLauncher ]; then
  exec ./RVTLauncher
fi
if command -v RVTLauncher >/dev/null 2>&1; then
  exec RVTLauncher
fi
echo "autorun.sh: RVTLauncher is neither on this disc nor installed" >&2
exit 1
