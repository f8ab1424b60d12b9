#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (in build-fuzz/), replays
# every committed corpus input (fuzz/corpus/NAME/*) through its harness, then
# fuzzes each harness on a scratch copy of its corpus, so the repository is not
# written. Exits non-zero on any crash, leak, timeout, memory blow-up or
# sanitizer report, after printing the log tail and the input.
#
# By default (the test command) the fuzzing is reproducible: a fixed seed and
# a fixed number of runs per harness, so the same commit gives the same inputs
# and the same answer on every run. Two things besides the seed would make runs
# part ways, and are taken out: addresses (the run goes without address-space
# randomisation where the system allows it) and the operands of comparisons,
# which hold addresses and which libFuzzer would otherwise feed back into its
# mutations (-use_cmp=0; the dictionaries fuzz/NAME.dict give the words).
#
# FUZZ_SEED: the seed of the reproducible run (default 1).
# FUZZ_SECONDS=N: instead a longer exploratory run, N seconds per harness with
#   a random seed and every libFuzzer feature; what it finds is reported the
#   same way.
# Reproduce a reported input: build-fuzz/fuzz/fuzz_NAME FILE
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang libclang-rt-dev

harnesses=(header datetime csv read zip)
# Runs of the reproducible fuzzing, about a minute per harness on a loaded core
# of the 2-core machine (a harness that writes and reads its input through
# files runs fewer).
declare -A runs=([header]=150000 [datetime]=8000000 [csv]=12000 [read]=300000 [zip]=100000)
# The longest input a harness makes while fuzzing: the header seed of a thousand
# channels is replayed whole, but inputs that size would slow every run twentyfold.
declare -A max_len=([header]=2048)
seed=${FUZZ_SEED:-1}
seconds=${FUZZ_SECONDS:-}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DTARVEX_FUZZ=ON -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

# The scratch copies and the harnesses' own scratch folders go to memory when
# the system offers a writable tmpfs: every run writes and reads files.
root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && root=/dev/shm
scratch=$(mktemp -d "$root/tarvex-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Without address-space randomisation, when the system allows it.
fixed=()
if [ -z "$seconds" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
fi

failed=()
# report NAME WORK: the log tail and every input left in WORK/artifacts.
report() {
  failed+=("$1")
  echo "fuzz_$1 FAILED; log tail:"
  tail -n 80 "$2/log"
  for f in "$2"/artifacts/*; do
    [ -e "$f" ] || continue
    echo "input $(basename "$f"), base64:"
    base64 "$f"
  done
}

for name in "${harnesses[@]}"; do
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/corpus/"$name"/* "$work/corpus/"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  harness=(env TMPDIR="$scratch" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ASAN_OPTIONS=detect_leaks=1 "${fixed[@]}" "$build/fuzz/fuzz_$name")

  # Every committed input once, as a regression test.
  if ! "${harness[@]}" -artifact_prefix="$work/artifacts/" fuzz/corpus/"$name"/* >"$work/log" 2>&1; then
    report "$name" "$work"
    continue
  fi

  limit=()
  [ -n "${max_len[$name]:-}" ] && limit=(-max_len="${max_len[$name]}")
  if [ -n "$seconds" ]; then
    echo "fuzz_$name: ${seconds}s, random seed"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048)
  else
    echo "fuzz_$name: ${runs[$name]} runs, seed $seed"
    # A longer time-out: a busy machine must not turn a slow input into a finding.
    options=(-seed="$seed" -runs="${runs[$name]}" -use_cmp=0 -reload=0 -timeout=30
      -rss_limit_mb=2048)
  fi
  if "${harness[@]}" "${dict[@]}" "${options[@]}" "${limit[@]}" -artifact_prefix="$work/artifacts/" \
    -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1; then
    grep -E "^INFO: Seed: |^#[0-9]+\s+DONE |^Done " "$work/log" || true
  else
    report "$name" "$work"
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
if [ -n "$seconds" ]; then
  echo "fuzzing: no faults in ${harnesses[*]} (${seconds}s each, random seeds)"
else
  echo "fuzzing: no faults in ${harnesses[*]} (the committed corpora, then seed $seed)"
fi
