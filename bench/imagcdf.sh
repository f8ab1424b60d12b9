#!/usr/bin/env bash
# ddfinfo --imagcdf on the 30 days of bench/series.sh: row 15 of the benchmark table.
#
# Sourced by bench/run.sh, which then calls imagcdf_rows after the series rows;
# it needs run.sh's $gen, $tarvex and $ddfinfo (absolute paths), its helpers,
# its table format and series_data of bench/series.sh, and works in the current
# (scratch) folder.
#
# On its own, `bash bench/imagcdf.sh` builds the programs in Release (in
# BUILD_DIR, default build-bench), makes the 30 generated days in a temporary
# folder and prints the two lines of the row:
#   15 a day of one-second data to ImagCDF against the same day to IAGA-2002: <= 0.5x
#   15 peak memory of a 30-day ImagCDF against a one-day one: <= 1.2x

# imagcdf_rows: prints the lines of row 15 in the table's format ($fmt)
imagcdf_rows() {
  local dir=series reps=${reps:-5} r all=() cdf=() iaga=()
  [ -d "$dir/out" ] || series_data "$dir"
  for ((r = 1; r <= 30; r++)); do all+=("$dir/out/$(printf 'qx317_202203%02d_0000' "$r")"); done
  export SOURCE_DATE_EPOCH=1700000000  # the same bytes every run
  # warm-up, then alternating runs
  "$ddfinfo" --imagcdf day.cdf "${all[0]}" >/dev/null 2>&1 || true
  for ((r = 0; r < reps; r++)); do
    cdf+=("$(timed row15 "$ddfinfo" --imagcdf day.cdf "${all[0]}")")
    iaga+=("$(timed row15 "$ddfinfo" --iaga2002 day.sec "${all[0]}")")
  done
  local cdf_us iaga_us rss1 rss30
  cdf_us=$(median "${cdf[@]}")
  iaga_us=$(median "${iaga[@]}")
  # 4 variables of 86400 doubles and 86400 time stamps, plus a few KiB of records
  [ "$(stat -c %s day.cdf)" -gt $((5 * 86400 * 8)) ] || note "row15: day.cdf is too short"

  rss1=$(peak_rss_kb row15 "$ddfinfo" --imagcdf day.cdf "${all[0]}")
  rss30=$(peak_rss_kb row15 "$ddfinfo" --imagcdf month.cdf "${all[@]}")
  : "${rss1:=0}" "${rss30:=0}"
  [ "$(stat -c %s month.cdf)" -gt $((30 * 5 * 86400 * 8)) ] || note "row15: month.cdf is too short"
  unset SOURCE_DATE_EPOCH

  compared_row 15 "ddfinfo, day to ImagCDF" "ImagCDF $(sec "$cdf_us")" \
    "IAGA-2002 $(sec "$iaga_us")" "$cdf_us" "$iaga_us" 0.5
  compared_row 15 "ddfinfo, 30-day ImagCDF" "peak $(mb "$rss30 * 1024")" \
    "1-day $(mb "$rss1 * 1024")" "$rss30" "$rss1" 1.2
}

# On its own: build, take the benchmark's helpers and print the row.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source bench/helpers.sh
  source bench/series.sh
  standalone
  imagcdf_rows
  print_notes
fi
