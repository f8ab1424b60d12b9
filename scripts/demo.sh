#!/usr/bin/env bash
# Builds tarvex and runs it on the bundled example archives into fresh working
# and output folders, then shows what it wrote: the run's own output, its exit
# status, the output folder, every header and the first samples of each channel,
# and ddfinfo's summary of every dataset written.
# TARVEX_BUILD_DIR names another build folder (default build-demo/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/programs.sh
mkdir -p "$tmp/work" "$tmp/out"
echo "--- examples/:"
ls -l examples/
for z in examples/*.zip; do
  echo "--- f.csv of $z:"
  unzip -p "$z" f.csv | head -n 8 | cat -A
done
echo "--- $bin/tarvex examples/ $tmp/work/ $tmp/out/"
set +e
"$bin/tarvex" examples/ "$tmp/work/" "$tmp/out/" 2>&1 </dev/null
status=$?
set -e
echo "--- exit status: $status"
echo "--- working folder $tmp/work:"
ls -l "$tmp/work"
echo "--- output folder $tmp/out:"
ls -l "$tmp/out"
for h in "$tmp"/out/*.ddf; do
  [ -e "$h" ] || continue
  echo "--- $h:"
  cat "$h"
  for k in 1 2 3 4; do
    echo "--- first 8 samples of ${h%.ddf}.$k (little-endian f4; 99 76 16 7f: no sample):"
    od -A d -t x1 -N 32 "${h%.ddf}.$k"
  done
done
names=()
for h in "$tmp"/out/*.ddf; do
  [ -e "$h" ] && names+=("out/$(basename "${h%.ddf}")")
done
if ((${#names[@]})); then
  echo "--- $bin/ddfinfo ${names[*]}"
  set +e
  (cd "$tmp" && "$bin/ddfinfo" "${names[@]}") 2>&1
  echo "--- exit status: $?"
  set -e
fi
