# Sourced by the scripts (after they set $root): each step says what it does in one line; what
# the tools print goes to a log file under the build folder, named with its last lines when the
# step fails.

QUINTAR_LOG_DIR="${QUINTAR_LOG_DIR:-${BUILD_DIR:-$root/build}/logs}"

# The command a user runs to install Debian packages, for messages.
apt_install_hint() {
  if [ "$(id -u)" -eq 0 ]; then echo "apt-get install $*"; else echo "sudo apt-get install $*"; fi
}

# step WHAT LOG COMMAND...: says WHAT, runs COMMAND with its output in LOG.log.
step() {
  local what=$1 log="$QUINTAR_LOG_DIR/$2.log"
  shift 2
  mkdir -p "$QUINTAR_LOG_DIR"
  echo "==> $what"
  if ! "$@" >"$log" 2>&1; then
    {
      echo "failed: $what; the last lines of $log:"
      tail -n 30 "$log" | sed 's/^/    /'
    } >&2
    return 1
  fi
}

# need TOOL PACKAGE: stops, naming the command that installs PACKAGE, when TOOL is not on PATH.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "$1 not found; install it with: $(apt_install_hint "$2") (or run ./scripts/install-deps.sh)" >&2
  exit 1
}
