#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (in build-fuzz/) and runs
# each one for a bounded time on a scratch copy of its seed corpus, so the
# repository is not written. Exits non-zero on any crash, leak, timeout, memory
# blow-up or sanitizer report, after printing the log tail and the input.
#
# FUZZ_SECONDS: seconds per harness (default 60).
# Reproduce a reported input: build-fuzz/fuzz/fuzz_<name> <file>
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang libclang-rt-dev

seconds=${FUZZ_SECONDS:-60}
harnesses=(header datetime csv read)
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DTARVEX_FUZZ=ON -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

scratch=$(mktemp -d /tmp/tarvex-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=()
for name in "${harnesses[@]}"; do
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/corpus/"$name"/* "$work/corpus/"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "fuzz_$name: ${seconds}s"
  if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$build/fuzz/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$work/log" || true
  else
    failed+=("$name")
    echo "fuzz_$name FAILED; log tail:"
    tail -n 80 "$work/log"
    for f in "$work"/artifacts/*; do
      [ -e "$f" ] || continue
      echo "input $(basename "$f"), base64:"
      base64 "$f"
    done
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no faults in ${harnesses[*]} (${seconds}s each)"
