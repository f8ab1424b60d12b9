#!/usr/bin/env bash
# Builds and runs every test twice, a normal build and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer that stops at the first report,
# then replays the committed fuzz corpora and fuzzes each libFuzzer harness with
# a fixed seed for a fixed number of runs: the same commit gives the same answer
# every time. Everything it writes stays in the build folders (ignored by git)
# and in temporary folders it removes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# Every build is configured with the tests on, whatever an earlier command left
# in its folder, and a build that registers no test fails.
cmake -S . -B build -DTARVEX_TESTS=ON -DTARVEX_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTARVEX_TESTS=ON -DTARVEX_SANITIZE=ON -DTARVEX_WERROR=ON
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure --no-tests=error -j"$jobs"

# The reproducible fuzzing run, whatever FUZZ_SEED or FUZZ_SECONDS the caller has set.
FUZZ_SEED= FUZZ_SECONDS= bash scripts/fuzz.sh

# The Python reader and the many-stations line, against the programs built above.
TARVEX_BIN_DIR="$PWD/build/bin" /usr/bin/python3 -m pytest -p no:cacheprovider tests/python
