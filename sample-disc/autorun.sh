#!/bin/sh
# Started by the desktop when this disc is inserted (the autostart convention
# for removable media), also as "sh autorun.sh": runs the launcher from the
# disc's root folder, where it finds rvt.ini. On a disc without execute
# permissions (read through Joliet, or a FAT stick) the system's dynamic
# loader starts it instead.
cd "$(dirname "$0")" || exit 1
if [ -f ./RVTLauncher ]; then
  if [ -x ./RVTLauncher ]; then
    exec ./RVTLauncher
  fi
  for loader in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1 /lib/ld-linux-armhf.so.3 /lib/ld-linux.so.2; do
    if [ -f "$loader" ] && "$loader" --verify ./RVTLauncher >/dev/null 2>&1; then
      exec "$loader" ./RVTLauncher
    fi
  done
  echo "autorun.sh: this system cannot run the RVTLauncher on this disc" >&2
  exit 1
fi
if command -v RVTLauncher >/dev/null 2>&1; then
  exec RVTLauncher
fi
echo "autorun.sh: RVTLauncher is neither on this disc nor installed" >&2
exit 1
