#!/usr/bin/env bash
# Runs RVTLauncher in the current folder (a disc root, where it finds rvt.ini).
#   bash scripts/run-launcher.sh /path/to/build/bin/RVTLauncher [--all]
# On a working X display the launcher simply starts there. Without one it runs
# under a private Xvfb, a PNG of its main window is saved next to the build's
# bin folder and its path printed; --all also saves the covers, movie
# information and about windows.
set -euo pipefail

launcher=${1:?usage: run-launcher.sh /path/to/RVTLauncher [--all]}
all=${2:-}
launcher=$(cd "$(dirname "$launcher")" && pwd)/$(basename "$launcher")

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$launcher"
fi

work=$(mktemp -d)
xvfb_pid=""
launcher_pid=""
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "run-launcher: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# A throw-away Wine prefix that holds the codec, so that the main window comes
# up without the codec question.
export WINEPREFIX="$work/wine"
mkdir -p "$WINEPREFIX/drive_c/windows/system"
: >"$WINEPREFIX/drive_c/windows/system/Kelpac32.dll"

"$launcher" >"$work/launcher.log" 2>&1 &
launcher_pid=$!

find_window() {  # title -> window id, waiting up to 20 s
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
shot() {  # window id, file
  sleep 0.5  # let it paint
  import -window "$1" "$2"
  echo "$2"
}

main_id=$(find_window "Kelpa launching system V1.1") || true
if [ -z "$main_id" ]; then
  echo "run-launcher: the main window did not appear" >&2
  cat "$work/launcher.log" >&2
  exit 1
fi
out_dir=$(dirname "$(dirname "$launcher")")/screenshots
mkdir -p "$out_dir"
shot "$main_id" "$out_dir/main-window.png"

if [ "$all" = "--all" ]; then
  click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
  # Each secondary window is closed again through its own Close button, so the
  # next click reaches the main window.
  click "$main_id" 69 91        # covers
  if id=$(find_window "Covers") && [ -n "$id" ]; then
    shot "$id" "$out_dir/covers-window.png"
    click "$id" 216 560
  fi
  click "$main_id" 69 163       # movie information
  if id=$(find_window "Movie-info") && [ -n "$id" ]; then
    shot "$id" "$out_dir/movie-info-window.png"
    click "$id" 156 432
  fi
  click "$main_id" 69 276       # about
  if id=$(find_window "About") && [ -n "$id" ]; then
    shot "$id" "$out_dir/about-window.png"
    import -window root "$out_dir/screen.png" && echo "$out_dir/screen.png"
  fi
fi
