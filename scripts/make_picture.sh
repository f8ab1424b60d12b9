#!/usr/bin/env bash
# Makes docs/magnetogram.svg, the picture the README shows: one synthetic day
# of QX-317 text with a few missing seconds and an hour's outage (14:00 to
# 14:59), zipped as the instrument delivers it, converted by tarvex and drawn
# by ddfinfo --svg. The same script always gives the same bytes.
# TARVEX_BUILD_DIR names another build folder (default build-demo/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/programs.sh
mkdir -p "$tmp/in" "$tmp/work" "$tmp/out" "$tmp/stage"

"$bin/gen_qx" --start 2022-03-01 --gaps 0.0002 --seed 317 -o "$tmp/day.csv"
# The outage: no line from 14:00:00 to 14:59:59.
awk 'substr($0, 12, 3) != "14:"' "$tmp/day.csv" >"$tmp/stage/f.csv"
touch -d "2022-03-02 00:10:00 UTC" "$tmp/stage/f.csv"
(cd "$tmp/stage" && TZ=UTC zip -q -X "$tmp/in/QX317_20220301_0000.zip" f.csv)

"$bin/tarvex" "$tmp/in/" "$tmp/work/" "$tmp/out/" >/dev/null
mkdir -p docs
"$bin/ddfinfo" --svg docs/magnetogram.svg "$tmp/out/QX317_20220301_0000"
ls -l docs/magnetogram.svg
