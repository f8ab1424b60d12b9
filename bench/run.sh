#!/usr/bin/env bash
# The tarvex benchmark: builds tarvex and the data generator in Release, makes instrument data
# in a temporary folder, measures tarvex against the external unzip it drives and prints one
# table. See bench/README.md for what each row means.
#
# Usage: bash bench/run.sh
# Environment (all optional):
#   REPS=5             runs per timed row; the table shows medians
#   BUILD_DIR=DIR      build directory (default build-bench)
#   TARVEX=PATH        measure this binary instead of building one
#   DDFINFO=PATH       the same for ddfinfo
#   YEAR_DAYS=365      day archives of the year rows (7 to 10)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
reps=${REPS:-5}
build=${BUILD_DIR:-build-bench}
days=10
load=$(cut -d' ' -f1-3 /proc/loadavg)  # before this script adds its own

bash scripts/deps.sh valgrind strace time zip unzip libbenchmark-dev

# --- build -----------------------------------------------------------------------------------
jobs=$(nproc)
# quiet CMD...: runs a build step and shows its output only when it fails
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "bench/run.sh: failed: $*" >&2
    exit 1
  fi
  rm -f "$log"
}
flags=(-DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF)
targets=()
[ -n "${TARVEX:-}" ] || targets+=(tarvex)
[ -n "${DDFINFO:-}" ] || targets+=(ddfinfo)
targets+=(gen_qx)
quiet cmake -S . -B "$build" "${flags[@]}"
quiet cmake --build "$build" -j"$jobs" --target "${targets[@]}"
[[ $build == /* ]] || build=$root/$build
gen=$build/bin/gen_qx
tarvex=${TARVEX:-$build/bin/tarvex}
[[ $tarvex == /* ]] || tarvex=$root/$tarvex
ddfinfo=${DDFINFO:-$build/bin/ddfinfo}
[[ $ddfinfo == /* ]] || ddfinfo=$root/$ddfinfo

# --- data ------------------------------------------------------------------------------------
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir -p zip10 csv10 csv1 csv7 empty scratch
echo "Making data in $tmp ..."
for ((i = 1; i <= days; i++)); do
  day=$(printf '2022-01-%02d' "$i")
  name=$(printf 'qx317_202201%02d_0000' "$i")  # 19 bytes, so 23 with the ending
  "$gen" --start "$day" --seed "$i" -o "csv10/$name.csv"
  cp "csv10/$name.csv" scratch/f.csv
  (cd scratch && zip -q "../zip10/$name.zip" f.csv)
  rm scratch/f.csv
done
cp csv10/qx317_20220101_0000.csv csv1/
"$gen" --start 2022-01-01 --days 7 --seed 1 -o csv7/qx317_20220101_7day.csv
zip1=zip10/qx317_20220101_0000.zip

# --- helpers ---------------------------------------------------------------------------------

source "$root/bench/helpers.sh"
source "$root/bench/series.sh"
source "$root/bench/python.sh"
source "$root/bench/imagcdf.sh"
source "$root/bench/jobs.sh"

# check_out DIR N ROW: notes when tarvex did not write N headers into DIR
check_out() {
  local got
  got=$(find "$1" -maxdepth 1 -name '*.ddf' | wc -l)
  ((got == $2)) || note "$3: tarvex wrote $got of $2 dataset headers"
}

# run_tarvex IN WORK OUT ROW: one timed tarvex run, clean OUT first (WORK made when missing:
# tarvex takes only folders that exist); prints microseconds
run_tarvex() {
  rm -rf "$3" && mkdir "$3" && mkdir -p "$2"
  timed "$4" "$tarvex" "$1/" "$2/" "$3/"
}


# run_unzip_loop [ZIPDIR]: the unzip calls tarvex makes, one per archive of ZIPDIR (default
# zip10), into a clean scratch folder; prints the summed microseconds of the unzip calls (the
# renames between them not counted)
run_unzip_loop() {
  local zips=${1:-zip10}
  rm -rf scratch && mkdir scratch
  local a name t0 t1 sum=0
  for a in "$zips"/*.zip; do
    name=${a##*/}
    t0=${EPOCHREALTIME/./}
    unzip "$zips/$name" -d scratch/ </dev/null >/dev/null 2>&1
    t1=${EPOCHREALTIME/./}
    sum=$((sum + t1 - t0))
    mv scratch/f.csv "scratch/${name%.zip}.csv"
  done
  echo "$sum"
}

# --- 1. full run against the unzip loop ------------------------------------------------------
echo "1/8 full runs ($reps each, after one warm-up) ..."
run_tarvex zip10 work out row1 >/dev/null
run_unzip_loop >/dev/null
check_out out "$days" row1
full=() loop=()
for ((r = 0; r < reps; r++)); do
  full+=("$(run_tarvex zip10 work out row1)")
  loop+=("$(run_unzip_loop)")
done
full_us=$(median "${full[@]}")
loop_us=$(median "${loop[@]}")

# --- 2. conversion only ----------------------------------------------------------------------
echo "2/8 conversion only ..."
conv=()
for ((r = 0; r < reps; r++)); do conv+=("$(run_tarvex empty csv10 out row2)"); done
check_out out "$days" row2
conv_us=$(median "${conv[@]}")

# --- 3. instructions -------------------------------------------------------------------------
echo "3/8 instructions (callgrind, about a minute) ..."
rm -rf out && mkdir out
valgrind -q --tool=callgrind --callgrind-out-file=cg.tarvex \
  "$tarvex" empty/ csv1/ out/ </dev/null >/dev/null 2>cg.tarvex.err || true
check_out out 1 row3
rm -rf scratch && mkdir scratch
valgrind -q --tool=callgrind --callgrind-out-file=cg.unzip \
  unzip "$zip1" -d scratch/ </dev/null >/dev/null 2>cg.unzip.err || true
# total Ir: the "totals:" line (older files: "summary:")
total_ir() { awk '$1 == "totals:" || $1 == "summary:" {print $2; exit}' "$1" 2>/dev/null; }
ir_tarvex=$(total_ir cg.tarvex)
ir_unzip=$(total_ir cg.unzip)
[ -n "$ir_tarvex" ] || note "row3: callgrind gave no total for tarvex: $(head -c 300 cg.tarvex.err)"
[ -n "$ir_unzip" ] || note "row3: callgrind gave no total for unzip: $(head -c 300 cg.unzip.err)"

# --- 4. peak memory --------------------------------------------------------------------------
echo "4/8 peak memory ..."
# peak_kb DIR ROW: peak resident kilobytes of tarvex converting the CSV files of DIR
peak_kb() {
  rm -rf out && mkdir out
  local kb
  kb=$(peak_rss_kb "$2" "$tarvex" empty/ "$1/" out/)
  check_out out 1 "$2"
  echo "$kb"
}
rss1=$(peak_kb csv1 row4)
rss7=$(peak_kb csv7 row4)
size1=$(stat -c %s csv1/*.csv)
size7=$(stat -c %s csv7/*.csv)

# --- 5. system calls -------------------------------------------------------------------------
echo "5/8 system calls (strace) ..."
rm -rf out && mkdir out
strace -c -f -o strace.txt "$tarvex" empty/ csv1/ out/ </dev/null >/dev/null 2>&1 || true
check_out out 1 row5
calls=$(awk '$NF == "total" {print $4}' strace.txt)
lines1=$(wc -l <csv1/*.csv)

# --- 6. ddfinfo on a day's dataset -----------------------------------------------------------
echo "6/8 ddfinfo on one day's dataset ..."
# run_ddfinfo ARG...: one timed ddfinfo run on the dataset in out/; prints microseconds
run_ddfinfo() { timed row6 "$ddfinfo" "$@" out/qx317_20220101_0000; }
run_ddfinfo >/dev/null
info=() infox=()
for ((r = 0; r < reps; r++)); do
  info+=("$(run_ddfinfo)")
  infox+=("$(run_ddfinfo --csv day.csv --iaga2002 day.sec --svg day.svg)")
done
info_us=$(median "${info[@]}")
infox_us=$(median "${infox[@]}")

# --- 7. a year of day archives: sequential, --jobs 2, --update -------------------------------
year=${YEAR_DAYS:-365}
echo "7/8 a year: making $year day archives, then one run of each kind (several minutes) ..."
mkdir -p zipY zipnew
for ((i = 0; i < year; i++)); do
  day=$(date -u -d "2022-01-01 + $i day" +%Y-%m-%d)
  name="qx317_${day//-/}_0000"
  "$gen" --start "$day" --seed "$((i + 100))" -o scratch/f.csv
  (cd scratch && zip -q "../zipY/$name.zip" f.csv)
  rm scratch/f.csv
done
"$gen" --start 2023-01-01 --seed 99 -o scratch/f.csv
(cd scratch && zip -q ../zipnew/qx317_20230101_0000.zip f.csv)
rm scratch/f.csv
# header_times DIR: the modification times of every dataset file of DIR, one line each
header_times() { find "$1" -maxdepth 1 -type f -printf '%f %T@\n' | sort; }
# run_year ROW OPTION...: one timed run over zipY into emptied workY and outY; prints microseconds
run_year() {
  local row=$1
  shift
  rm -rf workY outY && mkdir workY outY
  timed "$row" "$tarvex" "$@" zipY/ workY/ outY/
}
loopY_us=$(run_unzip_loop zipY)
fullY_us=$(run_year row7)
check_out outY "$year" row7
jobsY_us=$(run_year row8 --jobs 2)
check_out outY "$year" row8
header_times outY >times.before
upd=()
for ((r = 0; r < reps; r++)); do upd+=("$(timed row9 "$tarvex" --update zipY/ workY/ outY/)"); done
updY_us=$(median "${upd[@]}")
header_times outY >times.after
cmp -s times.before times.after || note "row9: an --update run with nothing new wrote into the output folder"
one=() new=()
for ((r = 0; r < reps; r++)); do
  rm -rf work1 out1 && mkdir work1 out1
  one+=("$(timed row10 "$tarvex" zipnew/ work1/ out1/)")
  cp zipnew/qx317_20230101_0000.zip zipY/
  new+=("$(timed row10 "$tarvex" --update zipY/ workY/ outY/)")
  check_out outY "$((year + 1))" row10
  rm -f zipY/qx317_20230101_0000.zip workY/qx317_20230101_0000.csv outY/qx317_20230101_0000.*
done
one_us=$(median "${one[@]}")
new_us=$(median "${new[@]}")

# --- table -----------------------------------------------------------------------------------
echo "8/8 ddfinfo on series of day datasets (30 days made with gen_qx and tarvex) ..."
series_table=$(series_rows)
echo "   the Python reader on the same 30 days ..."
python_table=$(python_rows)
echo "   ImagCDF of the same days ..."
imagcdf_table=$(imagcdf_rows)
echo "   --jobs 2 on 30 day archives against the unzip loop ..."
jobs_table=$(jobs_rows)

: "${ir_tarvex:=0}" "${ir_unzip:=0}" "${rss1:=0}" "${rss7:=0}" "${calls:=0}"

cpu=$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)
echo
echo "tarvex benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $cpu"
echo "days of 86400 lines, $(mb "$size1") each; timed rows are medians of $reps runs;" \
  "load average at the start: $load"
echo
# shellcheck disable=SC2059
{
  printf "$fmt" "#" "measure" "tarvex" "reference" "ratio" "target"
  printf "$fmt" 1 "full run, $days day archives" "$(sec "$full_us")" \
    "unzip loop $(sec "$loop_us")" "$(ratio "$full_us" "$loop_us")" \
    "<= 1.5x  $(verdict row1 "$full_us <= 1.5 * $loop_us")"
  printf "$fmt" 2 "conversion only, per day" "$(sec "$conv_us / $days")/day" \
    "unzip $(sec "$loop_us / $days")/day" "$(ratio "$conv_us" "$loop_us")" "-"
  printf "$fmt" 3 "instructions, 1 day" "$(mir "$ir_tarvex")" "unzip $(mir "$ir_unzip")" \
    "$(ratio "$ir_tarvex" "$ir_unzip")" "<= 1.0x  $(verdict row3 "$ir_tarvex <= $ir_unzip")"
  printf "$fmt" 4 "peak memory, 1-day CSV" "$(mb "$rss1 * 1024")" "file $(mb "$size1")" \
    "$(ratio "$rss1 * 1024" "$size1")" "-"
  printf "$fmt" 4 "peak memory, 7-day CSV" "$(mb "$rss7 * 1024")" "file $(mb "$size7")" \
    "$(ratio "$rss7 * 1024" "$size7")" "<= 2.0x  $(verdict row4 "$rss7 * 1024 <= 2 * $size7")"
  printf "$fmt" 5 "system calls, 1 day" "$calls" "$lines1 CSV lines" \
    "$(calc "sprintf(\"%.3f\", $calls / $lines1)")/line" \
    "hundreds  $(verdict row5 "$calls < 1000")"
  printf "$fmt" 6 "ddfinfo, 1-day dataset" "summary $(sec "$info_us")" \
    "with 3 exports $(sec "$infox_us")" "-" "< 0.25 s  $(verdict row6 "$infox_us < 250000")"
  printf "$fmt" 7 "full run, $year day archives" "$(sec "$fullY_us")" \
    "unzip loop $(sec "$loopY_us")" "$(ratio "$fullY_us" "$loopY_us")" \
    "<= 1.5x  $(verdict row7 "$fullY_us <= 1.5 * $loopY_us")"
  printf "$fmt" 8 "--jobs 2, $year archives" "$(sec "$jobsY_us")" \
    "unzip loop $(sec "$loopY_us")" "$(ratio "$jobsY_us" "$loopY_us")" \
    "<= 0.85x $(verdict row8 "$jobsY_us <= 0.85 * $loopY_us")"
  printf "$fmt" 9 "--update, nothing new" "$(sec "$updY_us")" \
    "full run $(sec "$fullY_us")" "$(calc "sprintf(\"%.4fx\", $updY_us / $fullY_us)")" \
    "<= 0.01x $(verdict row9 "$updY_us <= 0.01 * $fullY_us")"
  printf "$fmt" 10 "--update, 1 new archive" "$(sec "$new_us")" \
    "1-archive run $(sec "$one_us")" "$(ratio "$new_us" "$one_us")" \
    "<= 1.3x  $(verdict row10 "$new_us <= 1.3 * $one_us")"
  printf '%s\n' "$series_table"
  printf '%s\n' "$python_table"
  printf '%s\n' "$imagcdf_table"
  printf '%s\n' "$jobs_table"
}
echo
echo "spread of the timed runs: row 1 tarvex $(spread "${full[@]}"), unzip loop" \
  "$(spread "${loop[@]}"); row 2 tarvex $(spread "${conv[@]}") for $days days;" \
  "rows 7 and 8 one run each; row 9 $(spread "${upd[@]}"); row 10 $(spread "${new[@]}")" \
  "against $(spread "${one[@]}")"
print_notes
