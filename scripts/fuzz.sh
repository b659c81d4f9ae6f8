#!/usr/bin/env bash
# A fuzzing campaign over every target of tests/fuzz/, from the ASan build (build-asan/; made
# with --sanitize=address,undefined when missing):
#   ./scripts/fuzz.sh [seconds per target, default 300] [target names...]
# Targets run side by side (FUZZ_JOBS at a time, default half the cores). Each grows a corpus
# of its own in build-asan/fuzz-campaign/<name>/ from the tree's seeds; a crash, leak, timeout or
# report leaves its input there as crash-*, leak-*, timeout-* (copy it into
# tests/fuzz/corpus/<name>/ as a regression case once fixed). Prints executions per second and
# the total per target; fails when any target found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${1:-300}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
if [ ! -x "$build/tests/fuzz/${targets[0]}_fuzzer" ]; then
  BUILD_DIR="$build" "$root/scripts/build.sh" --sanitize=address,undefined
fi
campaign="$build/fuzz-campaign"
mkdir -p "$campaign"
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
echo "==> ${#targets[@]} targets, $seconds s each, $jobs at a time; logs in ${campaign#"$root"/}/"
run_one() {
  local name=$1
  mkdir -p "$campaign/$name"
  "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$campaign/$name/" "$campaign/$name" "$root/tests/fuzz/corpus/$name" \
    >"$campaign/$name.log" 2>&1 && echo 0 >"$campaign/$name.status" && return
  echo $? >"$campaign/$name.status"
}
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$campaign/$name.status"
  run_one "$name" &
done
wait
failed=()
total=0
for name in "${targets[@]}"; do
  [ "$(cat "$campaign/$name.status" 2>/dev/null)" = 0 ] || failed+=("$name")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$campaign/$name.log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$campaign/$name.log" | tail -1)
  total=$(( total + ${runs:-0} ))
  printf '  %-18s %12s executions  %8s per second\n' "$name" "${runs:-?}" "${speed:-?}"
done
echo "  all targets: $total executions"
if [ ${#failed[@]} -gt 0 ]; then
  echo "found something in: ${failed[*]} (see ${campaign#"$root"/}/<name>.log)" >&2
  exit 1
fi
