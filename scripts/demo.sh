#!/usr/bin/env bash
# Builds tarvex and runs it on the bundled example archives into fresh working
# and output folders, then shows what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DTARVEX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tarvex >/dev/null
tmp=$(mktemp -d)
mkdir -p "$tmp/work" "$tmp/out"
set +e
build/tarvex examples/ "$tmp/work/" "$tmp/out/"
status=$?
set -e
echo "--- exit status: $status"
echo "--- output folder $tmp/out:"
ls -l "$tmp/out"
for h in "$tmp"/out/*.ddf; do
  [ -e "$h" ] || continue
  echo "--- $h:"
  cat "$h"
done
