#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test (unit, X11 and end-to-end) under an
# X display of its own when there is none; then the Windows build's tests under Wine; then the
# tests again under ASan+UBSan (with the fuzz targets) and under TSan (scripts/test-sanitized.sh).
# QUINTAR_SANITIZE=0 leaves the sanitizer runs out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "==> Running the tests (ctest)"
cd "$build"
"$root/scripts/with-display.sh" ctest --output-on-failure -j"${CTEST_JOBS:-$(nproc)}" "$@"
echo "==> The Windows build and its tests (mingw-w64, Wine)"
"$root/scripts/test-windows.sh"
if [ "${QUINTAR_SANITIZE:-1}" != 0 ]; then
  echo "==> The tests under ASan and UBSan (clang, build-asan/)"
  "$root/scripts/test-sanitized.sh" address,undefined
  echo "==> The threaded tests under TSan (clang, build-tsan/)"
  "$root/scripts/test-sanitized.sh" thread
fi
