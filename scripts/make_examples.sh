#!/usr/bin/env bash
# Makes the example instrument archives in examples/ with the real zip: each
# holds one member "f.csv", as the QX-317 delivers it. The same script always
# gives the same bytes (fixed member time, no extra attributes).
#   QX317_20220126_complete.zip  two minutes, one line per second
#   QX317_20220127_gaps.zip      seconds missing, one second repeated with new values
#   QX317_20220128_cleaning.zip  header row, units and blanks in the values, CRLF line ends,
#                                an exponent, fields without a number
set -euo pipefail
cd "$(dirname "$0")/.."
command -v zip >/dev/null || bash scripts/deps.sh
out=$PWD/examples
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

# lines DAY FIRST LAST [SKIP...]: one line per second FIRST..LAST of DAY, the
# seconds SKIP left out; X, Y, Z and T drift slowly.
lines() {
  local day=$1 first=$2 last=$3
  shift 3
  awk -v day="$day" -v first="$first" -v last="$last" -v skip=" $* " 'BEGIN {
    for (s = first; s <= last; s++) {
      if (index(skip, " " s " ")) continue
      printf "%s %02d:%02d:%02d,0,%.2f,%.2f,%.2f,%.1f\n", day, s / 3600, s / 60 % 60, s % 60,
             412.5 + s * 0.01, -31.25 + s * 0.02, 880.75 - s * 0.01, 21.5 + (s % 7) * 0.1
    }
  }'
}

# archive NAME: zips $stage/f.csv into examples/NAME.
archive() {
  touch -d "2022-01-26 12:00:00 UTC" "$stage/f.csv"
  rm -f "$out/$1"
  (cd "$stage" && TZ=UTC zip -q -X "$out/$1.tmp.zip" f.csv)
  mv "$out/$1.tmp.zip" "$out/$1"
}

lines 2022-01-26 0 119 >"$stage/f.csv"
archive QX317_20220126_complete.zip

{
  lines 2022-01-27 0 29 4 5 6 17
  echo "2022-01-27 00:00:12,0,999.99,999.99,999.99,99.9"  # repeated second: these values stay
  lines 2022-01-27 30 59 44
} >"$stage/f.csv"
archive QX317_20220127_gaps.zip

{
  printf 'Time,Status,X,Y,Z,T\r\n'
  printf '2022-01-28 00:00:00,ok, 412.50 nT,-31.25 nT, 880.75 nT,21.5 C\r\n'
  printf '2022-01-28 00:00:01,ok,412.51nT,-31.23nT,880.74nT,21.6C\r\n'
  printf '2022-01-28 00:00:02,ok,4.1252e2 nT,-3.121E+1 nT,880.73 nT,NaN\r\n'
  printf '2022-01-28 00:00:03,ok,NaN,-31.19 nT,,21.8 C\r\n'
  printf '2022-01-28 00:00:04,ok,\t412.54 nT\t,-31.17 nT,880.71 nT,21.9 C\r\n'
} >"$stage/f.csv"
archive QX317_20220128_cleaning.zip

ls -l "$out"
