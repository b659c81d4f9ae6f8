#!/usr/bin/env bash
# Builds and runs the tests under clang's sanitizers, each configuration in its own folder:
#   ./scripts/test-sanitized.sh address,undefined   build-asan/: every test, the end-to-end suite
#                                                   with the sanitized quintar, and each fuzz
#                                                   target for a fixed number of inputs
#   ./scripts/test-sanitized.sh thread              build-tsan/: the threaded tests and a short
#                                                   end-to-end run
# Further arguments go to ctest. Fails when a test fails or any sanitizer report was written
# (sanitizer-reports/ of the build folder; each report is printed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize="${1:?which sanitizers: address,undefined or thread}"
shift
case "$sanitize" in
  address,undefined) build="${ASAN_BUILD_DIR:-$root/build-asan}"; runs=("") ;;
  # The runtime's threads: the DevTools pipe, the browser layer against the scripted engine
  # (request pauses on the IO thread), the X layer (key filter, its thread), the engine and its
  # watch, the shell on the test double, the fuzz targets' inputs; then a short end-to-end run:
  # the start, the shutdown, the relay and the keys.
  thread)
    build="${TSAN_BUILD_DIR:-$root/build-tsan}"
    runs=("-LE e2e|package" "-R ^e2e_(startup|shutdown|relay|keys)$ -j2")
    ;;
  *) echo "test-sanitized.sh takes address,undefined or thread, not '$sanitize'" >&2; exit 2 ;;
esac
BUILD_DIR="$build" "$root/scripts/build.sh" --sanitize="$sanitize"
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
echo "==> Running the tests under $sanitize (ctest in ${build#"$root"/}/)"
status=0
for run in "${runs[@]}"; do
  read -r -a selection <<<"$run"
  (cd "$build" && "$root/scripts/with-display.sh" ctest --output-on-failure \
    -j"${CTEST_JOBS:-4}" ${selection[@]+"${selection[@]}"} "$@") || status=1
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
