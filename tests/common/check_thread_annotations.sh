#!/usr/bin/env bash
# Proves the lock annotations reach clang's analysis: the case that keeps every lock rule
# compiles, and each case that breaks one fails to. Usage: check_thread_annotations.sh CLANG++ ROOT
set -uo pipefail
compiler="$1"
root="$2"
source="$root/tests/common/thread_annotations_cases.cc"
compile() {
  "$compiler" -std=c++17 -fsyntax-only -Wthread-safety -Werror -I"$root" -D"$1" "$source" 2>&1
}
failed=0
if ! output="$(compile LOCKED)"; then
  echo "FAIL: the case that holds every lock does not compile:"
  echo "$output"
  failed=1
fi
for case in UNLOCKED_WRITE UNLOCKED_CALL WRITE_AFTER_UNLOCK WAIT_UNLOCKED; do
  if output="$(compile "$case")"; then
    echo "FAIL: $case compiles: the analysis did not see the broken lock rule"
    failed=1
  elif ! grep -q "thread-safety" <<<"$output"; then
    echo "FAIL: $case fails for another reason than the analysis:"
    echo "$output"
    failed=1
  else
    echo "ok: $case refused"
  fi
done
exit "$failed"
