#!/usr/bin/env bash
# Installs the dependencies, builds, and shows the shell on the demo site of demo/: a server of
# ours plays the start host on 127.0.0.1, and the shell is pointed at it on its command line
# (--host-resolver-rules) and trusts that run's certificate alone, by its key's hash
# (--ignore-certificate-errors-spki-list). With a display the shell stays until its window
# closes, then the server stops. Without one it runs inside Xvfb: a few keys are typed into it,
# a screenshot is saved and the window is closed.
#
# With arguments there is no demo: the shell runs on its start address with them (they reach
# the engine), on the display or, without one, inside Xvfb for a screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
. "$root/scripts/steps.sh"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

shot="$build/quintar-screenshot.png"
# Typed without a display (xdotool key names; QUINTAR_DEMO_KEYS replaces them): the letters
# reach the page, the swallowed keys between them do not. No Print: openbox takes it itself.
demo_keys="${QUINTAR_DEMO_KEYS-q F1 u F7 i F12 n ctrl+r t shift+s a r}"

have_display() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

# Inside the private display: starts the shell, waits for the page (STATUS says page-ready) or
# DELAY seconds, types KEYS, saves the screenshot to SHOT, closes the windows, reports the exit.
# Arguments: SHOT STATUS DELAY KEYS LOG SHELL-ARGV...
show_headless() {
  local shot=$1 status=$2 delay=$3 keys=$4 log=$5
  shift 5
  "$@" >"$log" 2>&1 &
  local shell=$! i
  if [ -n "$status" ]; then
    for i in $(seq 300); do
      grep -q '^page-ready' "$status" && break
      kill -0 "$shell" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^page-ready' "$status" || echo "the demo page did not report ready; taking the screenshot anyway" >&2
    sleep 1
  else
    sleep "$delay"
  fi
  if [ -n "$keys" ] && kill -0 "$shell" 2>/dev/null; then
    echo "==> Typing into the window: $keys"
    # shellcheck disable=SC2086  # one word per key
    xdotool key --delay 150 $keys
    sleep 1
  fi
  import -window root "$shot"
  for w in $(wmctrl -l | awk '{print $1}'); do wmctrl -ic "$w" || true; done
  for i in $(seq 150); do kill -0 "$shell" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$shell" 2>/dev/null; then
    echo "the shell was still running 15 s after its window closed; stopping it" >&2
    kill -TERM "$shell" 2>/dev/null || true
  fi
  local code=0
  wait "$shell" || code=$?
  echo "==> The shell exited with code $code (its output: $log)"
  if [ "$code" -ne 0 ]; then tail -n 20 "$log" | sed 's/^/    /' >&2; fi
  return "$code"
}

# Shows the shell with SHELL-ARGV: on the display, else in Xvfb with a screenshot.
# Arguments: STATUS KEYS SHELL-ARGV...
show() {
  local status=$1 keys=$2
  shift 2
  if have_display; then
    echo "==> Starting the shell on $DISPLAY; close its window to stop"
    local code=0
    "$@" || code=$?
    echo "==> The shell exited with code $code"
    return "$code"
  fi
  need Xvfb xvfb
  need openbox openbox
  need wmctrl wmctrl
  need xdotool xdotool
  need import imagemagick
  echo "==> No display: starting the shell inside Xvfb"
  local code=0
  "$root/scripts/with-display.sh" bash -c "$(declare -f show_headless); show_headless \"\$@\"" \
    show_headless "$shot" "$status" "${QUINTAR_SHOT_DELAY:-6}" "$keys" \
    "$QUINTAR_LOG_DIR/shell.log" "$@" || code=$?
  echo "==> No display: the shell ran inside Xvfb; screenshot saved to $shot"
  return "$code"
}

if [ $# -gt 0 ]; then
  show "" "" "$build/quintar" "$@"
  exit
fi

need python3 python3
need openssl openssl
start_url=$(sed -n 's/^QUINTAR_START_URL:[A-Z]*=//p' "$build/CMakeCache.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/quintar-demo-XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "==> Starting the demo site for $start_url"
mkdir -p "$QUINTAR_LOG_DIR"
python3 "$root/demo/serve.py" --start-url "$start_url" --status-file "$work/status" \
  2>"$QUINTAR_LOG_DIR/demo-site.log" &
server=$!
for _ in $(seq 300); do
  grep -q '^listening' "$work/status" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^listening' "$work/status" 2>/dev/null; then
  echo "the demo site did not start; its log, $QUINTAR_LOG_DIR/demo-site.log:" >&2
  sed 's/^/    /' "$QUINTAR_LOG_DIR/demo-site.log" >&2
  exit 1
fi
port=$(sed -n 's/^listening //p' "$work/status")
mapfile -t switches < <(sed -n 's/^switch //p' "$work/status")
echo "==> The demo site serves $start_url from 127.0.0.1:$port"
show "$work/status" "$demo_keys" "$build/quintar" "${switches[@]}"
