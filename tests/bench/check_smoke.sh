#!/bin/sh
# check_smoke.sh COMMAND...: runs the benchmark command once through and passes only when it
# exits 0 and its table has the row of the window close with a figure.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -ne 0 ]; then
  echo "the benchmark command exited with $status"
  exit "$status"
fi
grep -Eq '\| window close \(wmctrl -c\) to process exit \| [0-9.]+ ms' "$out" ||
  { echo "no row for the window close with a figure in the table"; exit 1; }
