#!/usr/bin/env bash
# ddfinfo on series of day datasets: the rows 11, 12 and 14 of the benchmark table.
#
# Sourced by bench/run.sh, which then calls series_rows after its own rows;
# it needs run.sh's $gen, $tarvex and $ddfinfo (absolute paths), its helpers
# and its table format, and works in the current (scratch) folder.
#
# On its own, `bash bench/series.sh` builds the programs in Release (in
# BUILD_DIR, default build-bench), makes 30 generated days in a temporary
# folder and prints the three rows:
#   11 a week of one-second days to one-minute IAGA-2002 (--minute) against
#      the plain summary of the same seven datasets, in one run: <= 1.5x
#   12 peak memory of a 30-day magnetogram (--svg) against a 1-day one: <= 1.2x
#   14 the same week to adjusted hourly means in IAGA-2002 (--adjusted --hour,
#      a station file with two baseline points) against the same summary: <= 1.5x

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

# series_rows: prints rows 11, 12 and 14 in the table's format ($fmt)
series_rows() {
  local dir=series reps=${reps:-5} r week=() all=() minute=() summary=() hourly=()
  series_data "$dir"
  for ((r = 1; r <= 30; r++)); do all+=("$dir/out/$(printf 'qx317_202203%02d_0000' "$r")"); done
  week=("${all[@]:0:7}")
  # warm-up, then alternating runs
  printf '%s\n' '[[baseline]]' 'at = 2022-03-02T10:30:00Z' 'X = 21.5' 'Y = -3.25' 'Z = 7.0' \
    '[[baseline]]' 'at = 2022-03-06T11:00:00Z' 'X = 22.25' 'Y = -3.0' 'Z = 6.5' >station.toml
  "$ddfinfo" "${week[@]}" >/dev/null 2>&1 || true
  for ((r = 0; r < reps; r++)); do
    minute+=("$(timed row11 "$ddfinfo" --minute --iaga2002 week.min "${week[@]}")")
    summary+=("$(timed row11 "$ddfinfo" "${week[@]}")")
    hourly+=("$(timed row14 "$ddfinfo" --config station.toml --adjusted --hour \
      --iaga2002 week.hor "${week[@]}")")
  done
  local minute_us summary_us hourly_us
  minute_us=$(median "${minute[@]}")
  summary_us=$(median "${summary[@]}")
  hourly_us=$(median "${hourly[@]}")
  [ "$(wc -l <week.min)" -eq $((15 + 7 * 1440)) ] || note "row11: week.min has not 7 days of minutes"
  [ "$(grep -c '^2022-03-0[1-7] [0-9][0-9]:00:00.000' week.hor)" -eq $((7 * 24)) ] ||
    note "row14: week.hor has not 7 days of hours"

  local rss1 rss30
  rss1=$(peak_rss_kb row12 "$ddfinfo" --svg picture.svg "${all[0]}")
  rss30=$(peak_rss_kb row12 "$ddfinfo" --svg picture.svg "${all[@]}")
  : "${rss1:=0}" "${rss30:=0}"

  compared_row 11 "ddfinfo, week to minutes" "IAGA --minute $(sec "$minute_us")" \
    "summary $(sec "$summary_us")" "$minute_us" "$summary_us" 1.5
  compared_row 12 "ddfinfo, 30-day --svg" "peak $(mb "$rss30 * 1024")" \
    "1-day --svg $(mb "$rss1 * 1024")" "$rss30" "$rss1" 1.2
  compared_row 14 "ddfinfo, week to hours" "adj. --hour $(sec "$hourly_us")" \
    "summary $(sec "$summary_us")" "$hourly_us" "$summary_us" 1.5
}

# On its own: build, take the benchmark's helpers and print the three rows.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source bench/helpers.sh
  standalone
  series_rows
  print_notes
fi
