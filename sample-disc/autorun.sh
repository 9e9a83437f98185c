#!/bin/sh
# Started by the desktop when this disc is inserted (the autostart convention
# for removable media), also as "sh autorun.sh": runs the launcher from the
# disc's root folder, where it finds rvt.ini, also when started through a
# link. On a disc without execute permissions (read through Joliet, or a FAT
# stick) the system's dynamic loader starts it instead. On a system too old
# for the disc's runtime the viewer gets a message window instead: the
# disc's own message program first, then the host's message tools, and only
# then standard error.
self=$(readlink -f -- "$0" 2>/dev/null) || self=$0
cd "$(dirname -- "$self")" || exit 1

# Runs the disc's message program; returns 1 when it could not show its
# window (it says 1 for no X display; 126 and 127 are the shell's "cannot run").
message() {
  "$1"
  case $? in
    1 | 126 | 127) return 1 ;;
  esac
  return 0
}

too_old() {
  if [ -f .rvt/rvt-message ]; then
    if [ -x .rvt/rvt-message ] && message .rvt/rvt-message; then exit 1; fi
    # A disc without execute permissions: a private copy can run.
    for dir in "${XDG_RUNTIME_DIR:-}" "${TMPDIR:-/tmp}" /dev/shm; do
      [ -n "$dir" ] && [ -d "$dir" ] && [ -w "$dir" ] || continue
      copy=$(mktemp "$dir/rvt-message.XXXXXX" 2>/dev/null) || continue
      if cat .rvt/rvt-message >"$copy" && chmod 700 "$copy" && message "$copy"; then
        rm -f "$copy"
        exit 1
      fi
      rm -f "$copy"
    done
  fi
  language=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
  case $language in
    "" | C | C.* | POSIX) ;;
    *) [ -n "${LANGUAGE:-}" ] && language=$LANGUAGE ;;
  esac
  case $language in
    de*) text='Diese Disc braucht ein neueres System. Sie startet unter Linux mit der GNU-C-Bibliothek 2.35 oder neuer, etwa unter Debian 12, Ubuntu 22.04, Fedora 36 und neueren Versionen.' ;;
    *) text='This disc needs a newer system. It starts on Linux with the GNU C library 2.35 or later, such as Debian 12, Ubuntu 22.04, Fedora 36 and newer versions.' ;;
  esac
  # zenity and kdialog end with 0 or 1 once their window was there.
  if command -v zenity >/dev/null 2>&1; then
    zenity --error --title=RVTLauncher --text="$text" 2>/dev/null
    [ $? -le 1 ] && exit 1
  fi
  if command -v kdialog >/dev/null 2>&1; then
    kdialog --title RVTLauncher --error "$text" 2>/dev/null
    [ $? -le 1 ] && exit 1
  fi
  if command -v xmessage >/dev/null 2>&1 && xmessage -center -buttons OK:0 "$text" 2>/dev/null; then
    exit 1
  fi
  echo "autorun.sh: $text" >&2
  exit 1
}

# The launcher's start program asks for this when its own message program
# could not show the message.
[ "${1:-}" = --too-old ] && too_old

# The GNU C library the runtime needs at least; without it not even the
# launcher's start program loads.
floor=2.35
glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null) || glibc=""
case $glibc in
  "glibc "[0-9]*)
    have=${glibc#glibc }
    if [ "${have%%.*}" -lt "${floor%%.*}" ] ||
       { [ "${have%%.*}" -eq "${floor%%.*}" ] && [ "$(echo "${have#*.}" | cut -d. -f1)" -lt "${floor#*.}" ]; }; then
      too_old
    fi
    ;;
esac

if [ -f ./RVTLauncher ]; then
  if [ -x ./RVTLauncher ]; then
    exec ./RVTLauncher
  fi
  for loader in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1 /lib/ld-linux-armhf.so.3 /lib/ld-linux.so.2; do
    if [ -f "$loader" ] && "$loader" --verify ./RVTLauncher >/dev/null 2>&1; then
      exec "$loader" ./RVTLauncher
    fi
  done
  # No loader of this system can run it: no GNU system of this kind.
  too_old
fi
if command -v RVTLauncher >/dev/null 2>&1; then
  exec RVTLauncher
fi
echo "autorun.sh: RVTLauncher is neither on this disc nor installed" >&2
exit 1
