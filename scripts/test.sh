#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test (unit, X11 and end-to-end) under an
# X display of its own when there is none; then the Windows build's tests under Wine; then the
# code's tests again under ASan+UBSan (with the fuzz targets) and under TSan
# (scripts/test-sanitized.sh). QUINTAR_SANITIZE=0 leaves the sanitizer runs out. Every stage
# runs even when one before failed; the end prints each stage with its tests and its time.
# A skipped test is named; with QUINTAR_FAIL_ON_SKIP=1 (as .ci/run sets) it fails its stage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
QUINTAR_TEST_SUMMARY="$(mktemp)"
export QUINTAR_TEST_SUMMARY
started=$(date +%s)

summary() {
  echo "==> Stages (tests, skipped, seconds, result); $(($(date +%s) - started)) s in all:"
  awk -F'\t' '{ printf "    %-40s %5s %3s %6s s  %s\n", $1, $2, $3, $4, $5 }' "$QUINTAR_TEST_SUMMARY"
  rm -f "$QUINTAR_TEST_SUMMARY"
}
trap summary EXIT

# timed STAGE COMMAND...: runs a stage that is not a ctest run (a build) into the summary.
timed() {
  local stage=$1 start result=passed
  shift
  start=$(date +%s)
  "$@" || result=failed
  printf '%s\t-\t-\t%s\t%s\n' "$stage" "$(($(date +%s) - start))" "$result" >>"$QUINTAR_TEST_SUMMARY"
  [ "$result" = passed ]
}

"$root/scripts/install-deps.sh"
timed "build/ (build)" "$root/scripts/build.sh"
status=0
echo "==> Running the tests (ctest in build/)"
(cd "$build" && "$root/scripts/run-ctest.sh" "build/ every test" -j"${CTEST_JOBS:-$(nproc)}" "$@") ||
  status=1
echo "==> The Windows build and its tests (mingw-w64, Wine)"
timed "build-windows/ build and tests" "$root/scripts/test-windows.sh" || status=1
if [ "${QUINTAR_SANITIZE:-1}" != 0 ]; then
  echo "==> The code's tests under ASan and UBSan (clang, build-asan/)"
  timed "build-asan/ build and tests" "$root/scripts/test-sanitized.sh" address,undefined ||
    status=1
  echo "==> The threaded tests under TSan (clang, build-tsan/)"
  timed "build-tsan/ build and tests" "$root/scripts/test-sanitized.sh" thread || status=1
fi
exit $status
