#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: when everything is present it only runs dpkg-query.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libglib2.0-dev shared-mime-info desktop-file-utils
  libjpeg62-turbo-dev libgif-dev
  libx11-dev libxtst-dev libxrandr-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox x11-utils xdotool imagemagick
  dbus mpv mpv-mpris
  mutter kwin-wayland xwayland qtwayland5 totem celluloid haruna
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-gl dbus-bin
  dbus-daemon at-spi2-core python3-pyatspi
  fonts-dejavu-core fonts-liberation fonts-comic-neue
  patchelf xorriso debootstrap strace
  libzstd-dev icu-devtools libicu-dev libxcb1-dev libxau-dev libxdmcp-dev
  qt6-wayland weston fuseiso
  libglib2.0-bin appstream help2man gzip dpkg-dev file lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<MSG
setup: these Debian packages are missing:
  ${missing[*]}
This script installs them with apt-get, which needs root, but it runs as
$(id -un) and sudo is not installed. Either run it as root:
  su -c 'bash $0'
or have an administrator install them:
  apt-get install --no-install-recommends ${missing[*]}
and then run this command again.
MSG
    exit 1
  fi
  SUDO=(sudo)
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# -q: one line per step and package, no redrawn progress bars (logs stay readable).
# Other installs may hold dpkg's lock for a while: wait for it.
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
