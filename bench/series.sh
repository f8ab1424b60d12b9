#!/usr/bin/env bash
# ddfinfo on series of day datasets: the rows 11 and 12 of the benchmark table.
#
# Sourced by bench/run.sh, which then calls series_rows after its own rows;
# it needs run.sh's $gen, $tarvex and $ddfinfo (absolute paths), its helpers
# and its table format, and works in the current (scratch) folder.
#
# On its own, `bash bench/series.sh` builds the programs in Release (in
# BUILD_DIR, default build-bench), makes 30 generated days in a temporary
# folder and prints the two rows:
#   11 a week of one-second days to one-minute IAGA-2002 (--minute) against
#      the plain summary of the same seven datasets, in one run: <= 1.5x
#   12 peak memory of a 30-day magnetogram (--svg) against a 1-day one: <= 1.2x

# series_data DIR: 30 one-second day datasets qx317_202203DD_0000 in DIR/out
series_data() {
  local dir=$1 i day
  mkdir -p "$dir/none" "$dir/csv" "$dir/out"
  for ((i = 1; i <= 30; i++)); do
    day=$(printf '2022-03-%02d' "$i")
    "$gen" --start "$day" --seed "$((100 + i))" --gaps 0.0002 \
      -o "$dir/csv/$(printf 'qx317_202203%02d_0000' "$i").csv"
  done
  "$tarvex" "$dir/none/" "$dir/csv/" "$dir/out/" >/dev/null 2>&1 || note "row11: tarvex failed"
  rm -rf "$dir/csv"
}

# series_rows: prints rows 11 and 12 in the table's format ($fmt)
series_rows() {
  local dir=series reps=${reps:-5} r week=() all=() minute=() summary=()
  series_data "$dir"
  for ((r = 1; r <= 30; r++)); do all+=("$dir/out/$(printf 'qx317_202203%02d_0000' "$r")"); done
  week=("${all[@]:0:7}")
  # warm-up, then alternating runs
  "$ddfinfo" "${week[@]}" >/dev/null 2>&1 || true
  for ((r = 0; r < reps; r++)); do
    minute+=("$(timed row11 "$ddfinfo" --minute --iaga2002 week.min "${week[@]}")")
    summary+=("$(timed row11 "$ddfinfo" "${week[@]}")")
  done
  local minute_us summary_us
  minute_us=$(median "${minute[@]}")
  summary_us=$(median "${summary[@]}")
  [ "$(wc -l <week.min)" -eq $((15 + 7 * 1440)) ] || note "row11: week.min has not 7 days of minutes"

  local rss1 rss30
  rss1=$(peak_rss_kb row12 "$ddfinfo" --svg picture.svg "${all[0]}")
  rss30=$(peak_rss_kb row12 "$ddfinfo" --svg picture.svg "${all[@]}")
  : "${rss1:=0}" "${rss30:=0}"

  # shellcheck disable=SC2059
  {
    printf "$fmt" 11 "ddfinfo, week to minutes" "IAGA --minute $(sec "$minute_us")" \
      "summary $(sec "$summary_us")" "$(ratio "$minute_us" "$summary_us")" \
      "<= 1.5x  $(verdict row11 "$minute_us <= 1.5 * $summary_us")"
    printf "$fmt" 12 "ddfinfo, 30-day --svg" "peak $(mb "$rss30 * 1024")" \
      "1-day --svg $(mb "$rss1 * 1024")" "$(ratio "$rss30" "$rss1")" \
      "<= 1.2x  $(verdict row12 "$rss30 <= 1.2 * $rss1")"
  }
}

# On its own: build, take the benchmark's helpers and print the two rows.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  build=${BUILD_DIR:-build-bench}
  bash scripts/deps.sh time >/dev/null
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target tarvex ddfinfo gen_qx >/dev/null
  [[ $build == /* ]] || build=$PWD/$build
  gen=$build/bin/gen_qx tarvex=$build/bin/tarvex ddfinfo=$build/bin/ddfinfo
  reps=${REPS:-5}
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  source bench/helpers.sh
  cd "$tmp"
  echo "Making 30 days in $tmp ..."
  series_rows
  print_notes
fi
