#!/bin/sh
# Makes or removes the Wine prefix of one test run of the Windows build.
#   wine-prefix.sh create|remove WINE     (WINEPREFIX names the prefix; WINE is the loader)
# create: a fresh prefix (wineboot), with its wineserver kept running for the tests that follow;
# remove: stops that wineserver (and whatever still runs in the prefix) and deletes the prefix.
set -eu
action=$1
wine=$2
prefix=${WINEPREFIX:?WINEPREFIX must name the prefix}
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
# wineboot would run the menu builder, which writes launchers and MIME types into $HOME.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

# Stops the prefix's server and everything in it, then removes the prefix and the server's
# socket directory (named in the prefix's "wineserver" file by Debian's Wine).
remove_prefix() {
  [ -d "$prefix" ] || return 0
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  if [ -f "$prefix/wineserver" ]; then
    sockets=$(cat "$prefix/wineserver")
    case $sockets in
      wine-*) rm -rf "${TMPDIR:-/tmp}/$sockets" ;;
    esac
  fi
  rm -rf "$prefix"
}

case $action in
  create)
    remove_prefix  # a run that was cut short may have left its prefix behind
    mkdir -p "$prefix"
    "$wine" wineboot.exe --init
    # The server wineboot started ends a few seconds after it; a persistent one then takes
    # over. (One made persistent before wineboot leaves the prefix without a working RPC
    # service, and every later start waits 10 s for it.)
    "$wineserver" -w
    "$wineserver" -p </dev/null >/dev/null 2>&1
    # The first process of a server starts the prefix's services, which stay up with it and
    # keep the output of that process open: started here, they hold no test's output open.
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
    echo "Wine prefix ready: $prefix ($("$wine" --version))"
    ;;
  remove)
    remove_prefix
    ;;
  *)
    echo "usage: wine-prefix.sh create|remove WINE" >&2
    exit 2
    ;;
esac
