#!/usr/bin/env bash
# Configures and builds into build/ (override with BUILD_DIR; BUILD_JOBS sets the parallel
# jobs). Arguments go to the configure step, e.g. -DQUINTAR_START_URL=https://...
#   --sanitize=address,undefined   builds with clang's ASan and UBSan into build-asan/, with the
#                                  fuzz targets of tests/fuzz/
#   --sanitize=thread              builds with clang's TSan into build-tsan/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=""
args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize=*) sanitize="${arg#--sanitize=}" ;;
    *) args+=("$arg") ;;
  esac
done
case "$sanitize" in
  "") default_build="$root/build" ;;
  address,undefined | undefined,address | address) default_build="$root/build-asan" ;;
  thread) default_build="$root/build-tsan" ;;
  *) echo "--sanitize= takes address,undefined or thread, not '$sanitize'" >&2; exit 2 ;;
esac
build="${BUILD_DIR:-$default_build}"
export BUILD_DIR="$build"
. "$root/scripts/steps.sh"
need cmake cmake
need c++ build-essential
compiler=()
if [ -n "$sanitize" ]; then
  need clang++ clang
  compiler=(-DCMAKE_CXX_COMPILER=clang++ -DQUINTAR_SANITIZE="$sanitize")
fi
shown="${build#"$root"/}/"
step "Configuring $shown" configure \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${compiler[@]+"${compiler[@]}"} \
  ${args[@]+"${args[@]}"} ||
  { echo "(./scripts/install-deps.sh installs every package the build needs)" >&2; exit 1; }
step "Building quintar and its tests in $shown" build \
  cmake --build "$build" -j"${BUILD_JOBS:-$(nproc)}" || exit 1
