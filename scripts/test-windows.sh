#!/usr/bin/env bash
# Cross-builds the shell, the common code and the test double for Windows with mingw-w64 into
# build-windows/ (override with WINDOWS_BUILD_DIR) and runs their tests under Wine, in a prefix
# made for the run and removed after it. Arguments go to ctest. Needs scripts/install-deps.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
generator=()
if command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
"$root/scripts/run-ctest.sh" "build-windows/ under Wine" -j"${CTEST_JOBS:-4}" "$@"
