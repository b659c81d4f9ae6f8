#!/usr/bin/env bash
# Configures and builds into build/ (override with BUILD_DIR; BUILD_JOBS sets the parallel
# jobs). Arguments go to the configure step, e.g. -DQUINTAR_START_URL=https://...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
. "$root/scripts/steps.sh"
need cmake cmake
need c++ build-essential
shown="${build#"$root"/}/"
step "Configuring $shown" configure \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" ||
  { echo "(./scripts/install-deps.sh installs every package the build needs)" >&2; exit 1; }
step "Building quintar and its tests in $shown" build \
  cmake --build "$build" -j"${BUILD_JOBS:-$(nproc)}" || exit 1
