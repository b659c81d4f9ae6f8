#!/usr/bin/env bash
# Runs one stage of the tests: ctest in the current folder under an X display, with the given
# arguments. A stage that selects no test fails. Skipped tests are named in one line; with
# QUINTAR_FAIL_ON_SKIP=1 (CI) a skip fails the stage. With QUINTAR_TEST_SUMMARY set, appends
# "stage<TAB>tests<TAB>skipped<TAB>seconds<TAB>result" to that file.
#   run-ctest.sh STAGE [ctest arguments...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
stage="${1:?which stage}"
shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
start=$(date +%s)
"$root/scripts/with-display.sh" ctest --no-tests=error --output-on-failure "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
seconds=$(($(date +%s) - start))
tests=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -c '(Skipped)$')
if [ "$skipped" -gt 0 ]; then
  names=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | sed -n 's/^.* - \(.*\) (Skipped)$/\1/p' |
    paste -sd ' ')
  if [ "${QUINTAR_FAIL_ON_SKIP:-0}" = 1 ]; then
    echo "==> $stage: $skipped test(s) skipped, which fails here (QUINTAR_FAIL_ON_SKIP=1): $names" >&2
    [ "$status" -ne 0 ] || status=1
  else
    echo "==> $stage: $skipped test(s) skipped (each says why above): $names" >&2
  fi
fi
result=passed
[ "$status" -eq 0 ] || result=failed
if [ -n "${QUINTAR_TEST_SUMMARY:-}" ]; then
  printf '%s\t%s\t%s\t%s\t%s\n' "$stage" "${tests:-0}" "$skipped" "$seconds" "$result" \
    >>"$QUINTAR_TEST_SUMMARY"
fi
exit "$status"
