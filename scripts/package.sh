#!/usr/bin/env bash
# Installs the dependencies, builds, and makes the Debian package in build/ with CPack.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
. "$root/scripts/steps.sh"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
need dpkg-shlibdeps dpkg-dev
step "Making the Debian package" package \
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build" || exit 1
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$QUINTAR_LOG_DIR/package.log")
echo "==> Made ${deb#"$root"/}; install it with: $(apt_install_hint "$deb")"
