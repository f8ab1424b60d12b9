#!/usr/bin/env bash
# The Python reader on series of day datasets: row 13 of the benchmark table.
#
# Sourced by bench/run.sh, which then calls python_rows after the series
# rows; it needs run.sh's $root, $gen, $tarvex and $ddfinfo (absolute paths),
# its helpers and its table format, and works in the current (scratch)
# folder, taking the 30 days that series.sh made there (or making them).
#
# On its own, `bash bench/python.sh` builds the programs in Release (in
# BUILD_DIR, default build-bench), makes 30 generated days in a temporary
# folder and prints the two lines of row 13:
#   13 tarvex.read_series of the 30 one-second days into a DataFrame, against
#      ddfinfo --csv of the same days then pandas.read_csv of that file with
#      its times parsed into the index; interpreter start and imports
#      included on both sides: <= 0.25x
#   13 what the reading adds to the process (peak resident size after the
#      call less the resident size before it, numpy, pandas and the package
#      already imported) against the frame's own size: <= 1.5x

# The Python of the tests and the scripts: Debian's, which sees python3-numpy and python3-pandas.
python=/usr/bin/python3

# read_series DATASET...: the package's way into a frame
read_series() {
  PYTHONPATH=$root/python "$python" -c 'import sys, tarvex; tarvex.read_series(sys.argv[1:])' "$@"
}

# csv_and_pandas DATASET...: the way without the package: a CSV export read by pandas
csv_and_pandas() {
  "$ddfinfo" --csv series.csv "$@" &&
    "$python" -c 'import pandas; pandas.read_csv("series.csv", index_col="time", parse_dates=["time"])'
}

# read_memory DATASET...: prints "ADDED FRAME": the bytes reading adds to the process and the
# frame's own size
read_memory() {
  PYTHONPATH=$root/python "$python" - "$@" <<'PY'
import resource, sys
import numpy, pandas, tarvex

def status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key + ":"))

try:  # the peak so far becomes the current size
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    peak = lambda: status("VmHWM")
except OSError:
    peak = lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
before = status("VmRSS")
frame = tarvex.read_series(sys.argv[1:])
print(peak() - before, int(frame.memory_usage(deep=True, index=True).sum()))
PY
}

# python_rows: prints the lines of row 13 in the table's format ($fmt)
python_rows() {
  local dir=series reps=${reps:-5} r all=() ours=() theirs=()
  [ -d "$dir/out" ] || series_data "$dir"
  for ((r = 1; r <= 30; r++)); do all+=("$dir/out/$(printf 'qx317_202203%02d_0000' "$r")"); done
  # warm-up, then alternating runs
  read_series "${all[@]}" >/dev/null 2>&1 || note "row13: read_series failed"
  csv_and_pandas "${all[@]}" >/dev/null 2>&1 || note "row13: ddfinfo --csv and read_csv failed"
  for ((r = 0; r < reps; r++)); do
    ours+=("$(timed row13 read_series "${all[@]}")")
    theirs+=("$(timed row13 csv_and_pandas "${all[@]}")")
  done
  local ours_us theirs_us added frame
  ours_us=$(median "${ours[@]}")
  theirs_us=$(median "${theirs[@]}")
  read -r added frame < <(read_memory "${all[@]}" 2>/dev/null || note "row13: memory run failed")
  : "${added:=0}" "${frame:=0}"

  # shellcheck disable=SC2059
  {
    printf "$fmt" 13 "Python, 30 days to pandas" "read_series $(sec "$ours_us")" \
      "CSV + read_csv $(sec "$theirs_us")" "$(ratio "$ours_us" "$theirs_us")" \
      "<= 0.25x $(verdict row13 "$ours_us <= 0.25 * $theirs_us")"
    printf "$fmt" 13 "Python, memory of that" "adds $(mb "$added")" "frame $(mb "$frame")" \
      "$(ratio "$added" "$frame")" "<= 1.5x  $(verdict row13 "$added <= 1.5 * $frame")"
  }
}

# On its own: build, take the benchmark's helpers and print the row.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  root=$PWD
  source bench/helpers.sh
  source bench/series.sh
  standalone
  python_rows
  print_notes
fi
