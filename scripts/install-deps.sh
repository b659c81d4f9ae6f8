#!/usr/bin/env bash
# Installs what building, running, testing and packaging Quintar needs on Debian 12.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/steps.sh"

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libx11-dev libxi-dev libxtst-dev libxres-dev
  chromium
  xvfb openbox xdotool wmctrl x11-utils imagemagick
  cage xwayland  # the kiosk session's test on a Wayland compositor
  openssl python3 nodejs
  lintian file
  g++-mingw-w64-x86-64-posix googletest wine64  # the Windows build and its tests under Wine
  clang libclang-rt-14-dev  # the sanitizer builds and the fuzz targets (libFuzzer)
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the editors the end-to-end tests load: Debian's own, unless nodejs brings one.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  echo "==> The ${#packages[@]} Debian packages the project needs are installed"
  exit 0
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "apt-get not found: this script is for Debian 12; install by hand: ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
  echo "installing ${missing[*]} needs root: run this script as root, or install sudo" >&2
  exit 1
fi
step "Updating apt's package lists" apt-update as_root apt-get update
step "Installing ${missing[*]}" apt-install \
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
