#!/usr/bin/env bash
# Builds and runs the code's tests under clang's sanitizers, each configuration in its own
# folder: the unit tests, the fuzz targets, and the end-to-end tests that drive the runtime's
# threads and its teardown (label threads). The tests that do not depend on the build (label
# once), the package, the demo site and the benchmark smoke run in the normal build only.
#   ./scripts/test-sanitized.sh address,undefined   build-asan/, with each fuzz target replaying
#                                                   its corpus, then new inputs from a fresh seed
#   ./scripts/test-sanitized.sh thread              build-tsan/
# Further arguments go to ctest. Fails when a test fails or any sanitizer report was written
# (sanitizer-reports/ of the build folder; each report is printed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize="${1:?which sanitizers: address,undefined or thread}"
shift
# (stage, ctest selection): the code's own tests, then the end-to-end ones.
code_tests="-LE e2e|once|package|bench|demo"
case "$sanitize" in
  address,undefined)
    build="${ASAN_BUILD_DIR:-$root/build-asan}"
    stages=("build-asan/ unit and fuzz" "build-asan/ end-to-end (threads)")
    runs=("$code_tests" "-L threads")
    ;;
  # The runtime's threads: the DevTools pipe, the browser layer against the scripted engine
  # (request pauses on the IO thread), the X layer (key filter, its thread), the engine and its
  # watch, the shell on the test double, the fuzz targets' inputs; then the end-to-end runs of
  # the threads and teardown, two at a time.
  thread)
    build="${TSAN_BUILD_DIR:-$root/build-tsan}"
    stages=("build-tsan/ unit and fuzz" "build-tsan/ end-to-end (threads)")
    runs=("$code_tests" "-L threads -j2")
    ;;
  *) echo "test-sanitized.sh takes address,undefined or thread, not '$sanitize'" >&2; exit 2 ;;
esac
BUILD_DIR="$build" "$root/scripts/build.sh" --sanitize="$sanitize"
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
echo "==> Running the tests under $sanitize (ctest in ${build#"$root"/}/)"
status=0
for i in "${!runs[@]}"; do
  read -r -a selection <<<"${runs[$i]}"
  (cd "$build" && "$root/scripts/run-ctest.sh" "${stages[$i]}" -j"${CTEST_JOBS:-4}" \
    ${selection[@]+"${selection[@]}"} "$@") || status=1
done
shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  echo "==> ${#found[@]} sanitizer report(s) under ${reports#"$root"/}/:" >&2
  for report in "${found[@]}"; do
    echo "--- $report" >&2
    head -n 60 "$report" >&2
  done
  status=1
fi
exit $status
