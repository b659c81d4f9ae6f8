#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb with openbox that is
# stopped afterwards.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi

# Whether a live server holds :N: its lock file names a live process, or it answers. A socket
# file alone says nothing: a killed server leaves it, and the next server replaces it.
taken() {
  local lock="/tmp/.X$1-lock" pid
  if [ -e "$lock" ]; then
    pid=$(tr -d ' \n' <"$lock" 2>/dev/null || true)
    if [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null; then return 0; fi
  fi
  xdpyinfo -display ":$1" >/dev/null 2>&1
}

# Starts Xvfb on :N; fails when it ends first (another server took the number meanwhile).
start_xvfb() {
  Xvfb ":$1" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    xdpyinfo -display ":$1" >/dev/null 2>&1 && return 0
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

xvfb=""
openbox=""
cleanup() {
  # SIGTERM, so that Xvfb removes its socket.
  for p in $openbox $xvfb; do kill "$p" 2>/dev/null || true; done
  wait $openbox $xvfb 2>/dev/null || true
}
trap cleanup EXIT
number=""
for n in $(seq 90 199); do
  taken "$n" && continue
  if start_xvfb "$n"; then number=$n; break; fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
done
[ -n "$number" ] || { echo "no X display could be started on :90 to :199" >&2; exit 1; }
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
openbox=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
"$@"
