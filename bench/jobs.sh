#!/usr/bin/env bash
# tarvex --jobs 2 on a month of day archives: row 16 of the benchmark table.
#
# Sourced by bench/run.sh, which then calls jobs_rows; it needs run.sh's $gen
# and $tarvex (absolute paths), its helpers and its table format, and works in
# the current (scratch) folder.
#
# On its own, `bash bench/jobs.sh` builds the programs in Release (in
# BUILD_DIR, default build-bench), makes 30 generated day archives in a
# temporary folder and prints the row:
#   16 `tarvex --jobs 2` over the 30 archives (fresh WORK and OUT each run)
#      against a sequential loop of bare `unzip ARCHIVE -d FOLDER` over the
#      same archives, each into a folder of its own made beforehand; one
#      warm-up of each, then REPS runs of each, alternating; medians of the
#      wall times, and on a second line the medians of the CPU times (user
#      and system, of every process each side starts), the steadier figure
#      on a shared machine: <= 0.80x

# jobs_data DIR: 30 day archives qx317_202204DD_0000.zip, each with its member f.csv, in DIR/zip
jobs_data() {
  local dir=$1 i day
  mkdir -p "$dir/zip" "$dir/stage"
  for ((i = 1; i <= 30; i++)); do
    day=$(printf '2022-04-%02d' "$i")
    "$gen" --start "$day" --seed "$((200 + i))" -o "$dir/stage/f.csv"
    (cd "$dir/stage" && zip -q "../zip/$(printf 'qx317_202204%02d_0000' "$i").zip" f.csv)
    rm "$dir/stage/f.csv"
  done
}

# measured PROGRAM ARG...: one run, output discarded; prints its wall microseconds and the CPU
# milliseconds (user and system) of the processes it waited for; notes a failure
measured() {
  local t0 t1 rc=0 before after
  # cutime and cstime, fields 16 and 17 of this (sub)shell's stat, count its waited-for children
  read -ra before <"/proc/$BASHPID/stat"
  t0=${EPOCHREALTIME/./}
  "$@" </dev/null >/dev/null 2>&1 || rc=$?
  t1=${EPOCHREALTIME/./}
  read -ra after <"/proc/$BASHPID/stat"
  ((rc == 0)) || note "row16: $* ended with status $rc"
  echo "$((t1 - t0)) $(((after[15] + after[16] - before[15] - before[16]) * 1000 / $(getconf CLK_TCK)))"
}

# unzip_each DIR: bare unzip of every archive of DIR/zip into its own folder of DIR/loop
unzip_each() {
  local a i=0
  for a in "$1"/zip/*.zip; do
    unzip "$a" -d "$1/loop/$((i++))/" || return
  done
}

# jobs_rows: prints row 16 (two lines) in the table's format ($fmt)
jobs_rows() {
  local dir=jobs30 reps=${reps:-5} r i t wall=() cpu=() loop_wall=() loop_cpu=()
  jobs_data "$dir"
  for ((r = 0; r <= reps; r++)); do
    rm -rf "$dir/work" "$dir/out" "$dir/loop" && mkdir "$dir/work" "$dir/out"
    for ((i = 0; i < 30; i++)); do mkdir -p "$dir/loop/$i"; done
    read -r -a t <<<"$(measured "$tarvex" --jobs 2 "$dir/zip/" "$dir/work/" "$dir/out/")"
    ((r == 0)) || wall+=("${t[0]}") cpu+=("${t[1]}")
    read -r -a t <<<"$(measured unzip_each "$dir")"
    ((r == 0)) || loop_wall+=("${t[0]}") loop_cpu+=("${t[1]}")
  done
  local got
  got=$(find "$dir/out" -maxdepth 1 -name '*.ddf' | wc -l)
  ((got == 30)) || note "row16: tarvex wrote $got of 30 dataset headers"
  local w lw c lc
  w=$(median "${wall[@]}") lw=$(median "${loop_wall[@]}")
  c=$(median "${cpu[@]}") lc=$(median "${loop_cpu[@]}")
  compared_row 16 "--jobs 2, 30 archives" "$(sec "$w")" "unzip loop $(sec "$lw")" \
    "$w" "$lw" 0.80
  # shellcheck disable=SC2059
  {
    printf "$fmt" 16 "  CPU time of that" "$(sec "$c * 1000")" "unzip loop $(sec "$lc * 1000")" \
      "$(ratio "$c" "$lc")" "-"
  }
}

# On its own: build, take the benchmark's helpers and print the row.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source bench/helpers.sh
  standalone
  tarvex=${TARVEX:-$tarvex}  # measure this binary instead, when given
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  jobs_rows
  echo "load average before the runs: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)"
  print_notes
fi
