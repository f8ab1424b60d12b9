#!/usr/bin/env bash
# Builds and runs every test twice, a normal build and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer that stops at the first report,
# then fuzzes each libFuzzer harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DTARVEX_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON -DTARVEX_WERROR=ON
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j"$jobs"

# Fuzz every harness for a bounded time (FUZZ_SECONDS each, default 60).
bash scripts/fuzz.sh
