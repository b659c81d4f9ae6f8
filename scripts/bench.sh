#!/usr/bin/env bash
# Builds (as build.sh does), installs the benchmark's web app from the npm registry into the
# build folder (bench/apps holds its package.json and lockfile) and prints the benchmark table:
# plain chromium --app with the runtime's engine switches, the floor client and quintar, under
# a private Xvfb.
#   ./scripts/bench.sh [--runs 7] [--warmup 1] [--smoke] [--no-build]
# BUILD_DIR picks the build folder, as for the other scripts. Without the registry the app's
# rows say so and the rest is measured.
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
apps="$BUILD_DIR/bench-apps"
if ! command -v npm >/dev/null 2>&1; then
  echo "npm not found: the app's rows are left out (apt-get install npm adds them)" >&2
elif ! cmp -s "$root/bench/apps/package-lock.json" "$apps/package-lock.json" ||
   [ ! -d "$apps/node_modules" ]; then
  mkdir -p "$apps"
  cp "$root/bench/apps/package.json" "$root/bench/apps/package-lock.json" "$apps/"
  step "Installing the benchmark's web app into ${apps#"$root"/}/" bench-apps \
    npm ci --prefix "$apps" --no-audit --no-fund --ignore-scripts ||
    { rm -f "$apps/package-lock.json"; echo "(the app's rows are left out)" >&2; }
fi
echo "==> Running the benchmarks (progress on stderr; some five minutes at 7 runs)"
exec python3 "$root/bench/bench_table.py" --build "$BUILD_DIR" ${args[@]+"${args[@]}"}
