#!/bin/sh
# The sample disc's stand-in for the Kelpa codec installer: it puts the codec
# file where the launcher looks for it, in the Wine prefix's System folder.
prefix="${WINEPREFIX:-$HOME/.wine}"
dir="$prefix/drive_c/windows/system"
mkdir -p "$dir" || exit 1
if [ ! -e "$dir/Kelpac32.dll" ]; then
  printf 'Kelpa codec placeholder from the RVTLauncher sample disc\n' >"$dir/Kelpac32.dll" || exit 1
fi
echo "Kelpa codec installed in $dir"
