#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each over its seed corpus in fuzz/corpus/<target> for a
# fixed number of inputs, with a fixed seed so a run repeats.
#
#   scripts/fuzz.sh [RUNS [TARGET...]]     RUNS inputs per target (default 20000), every target
#
# New inputs that reach new code go to build/fuzz/corpus/<target>; an input that crashes is kept
# in build/fuzz/crashes/<target>/ and the script exits 1. Logs: build/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-20000}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(script scene store obj png clip); fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${TARGETS[@]/#/keglaro_fuzz_}" >/dev/null

failed=0
for t in "${TARGETS[@]}"; do
  work=build/fuzz/corpus/$t
  crashes=build/fuzz/crashes/$t
  log=build/fuzz/$t.log
  mkdir -p "$work" "$crashes"
  start=$(date +%s)
  if build/fuzz/fuzz/keglaro_fuzz_"$t" -runs="$RUNS" -seed=1 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    status="no crash"
  else
    status="CRASH: see $log and $crashes/"
    failed=1
  fi
  inputs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  corpus=$(find "$work" -type f | wc -l)
  printf '%-7s %8s inputs in %4ss, %5s files in its grown corpus, %s\n' "$t" "${inputs:-?}" "$(( $(date +%s) - start ))" \
    "$corpus" "$status"
done
exit $failed
