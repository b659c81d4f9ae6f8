#!/usr/bin/env bash
# Builds (as build.sh does) and prints the benchmark table: quintar against plain
# chromium --app with the runtime's engine switches, under a private Xvfb.
#   ./scripts/bench.sh [--runs 7] [--warmup 1] [--no-build]
# BUILD_DIR picks the build folder, as for the other scripts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
. "$root/scripts/steps.sh"
build=1
args=()
for arg in "$@"; do
  if [ "$arg" = "--no-build" ]; then build=0; else args+=("$arg"); fi
done
need node nodejs
need Xvfb xvfb
need openbox openbox
need wmctrl wmctrl
if [ "$build" = 1 ]; then "$root/scripts/build.sh"; fi
echo "==> Running the benchmarks (progress on stderr; about a minute at 7 runs)"
exec python3 "$root/bench/bench_table.py" --build "$BUILD_DIR" ${args[@]+"${args[@]}"}
