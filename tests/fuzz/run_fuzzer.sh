#!/bin/sh
# run_fuzzer.sh FOUND_DIR FUZZER ARGS...: runs a libFuzzer target with a fresh seed each run,
# printed so that a finding can be replayed (QUINTAR_FUZZ_SEED=<seed> ctest -R fuzz_<name>).
# New inputs go to FOUND_DIR, made here.
found=$1 fuzzer=$2
shift 2
mkdir -p "$found" || exit 1
seed=${QUINTAR_FUZZ_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
[ "$seed" != 0 ] || seed=1  # libFuzzer takes 0 as "pick one" and would not repeat it
echo "fuzz seed: $seed (QUINTAR_FUZZ_SEED=$seed replays this run)"
exec "$fuzzer" -seed="$seed" "$@"
