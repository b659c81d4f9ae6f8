#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the shell on its fixed start address. Without a
# display it runs the shell inside Xvfb for a few seconds, saves a screenshot and says where.
# Extra arguments are passed to the shell (they reach the engine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$build/quintar" "$@"
fi

shot="$build/quintar-screenshot.png"
"$root/scripts/with-display.sh" bash -c '
  "$0" "${@:2}" &
  shell=$!
  sleep "${QUINTAR_SHOT_DELAY:-6}"
  import -window root "$1"
  window=$(wmctrl -l | awk "NR==1{print \$1}")
  if [ -n "$window" ]; then wmctrl -ic "$window"; fi
  code=0; wait "$shell" || code=$?
  echo "quintar exited with code $code"
' "$build/quintar" "$shot" "$@"
echo "No display: the shell ran inside Xvfb; screenshot saved to $shot"
