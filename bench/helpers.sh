# The helpers of the benchmark scripts (bench/run.sh, bench/series.sh): figures,
# timed runs, notes and the table's format. Sourced; works in the current
# (scratch) folder, where notes.txt collects the remarks.

# median of the arguments
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# spread US...: "min..max s" of microsecond figures
spread() { printf '%s\n' "$@" | sort -n | awk 'NR == 1 {lo = $1} {hi = $1} END {
  printf "%.3f..%.3f s", lo / 1e6, hi / 1e6 }'; }

# calc EXPR: evaluates an awk expression
calc() { awk "BEGIN { print $1 }"; }

# note TEXT: keeps a remark for the end of the table (also from command substitutions)
note() { echo "$1" >>notes.txt; }

# timed ROW PROGRAM ARG...: one run, output discarded; prints microseconds and notes a failure
timed() {
  local row=$1 t0 t1 rc=0
  shift
  t0=${EPOCHREALTIME/./}
  "$@" </dev/null >/dev/null 2>&1 || rc=$?
  t1=${EPOCHREALTIME/./}
  ((rc == 0)) || note "$row: $* ended with status $rc"
  echo $((t1 - t0))
}

# peak_rss_kb ROW PROGRAM ARG...: one run's peak resident kilobytes ("Maximum resident set size"
# of /usr/bin/time -v), output discarded; notes a failure
peak_rss_kb() {
  local row=$1
  shift
  /usr/bin/time -v -o time.txt "$@" </dev/null >/dev/null 2>&1 || note "$row: $* ended with a failure"
  awk -F': ' '/Maximum resident set size/ {print $2}' time.txt
}

# ratio A B: "A/Bx", or n/a when B is 0
ratio() { calc "($2) ? sprintf(\"%.2fx\", ($1) / ($2)) : \"n/a\""; }
# verdict ROW EXPR: met or MISSED, or INVALID when a run of that row failed
verdict() {
  if grep -qs "^$1:" notes.txt; then
    echo "INVALID"
  elif [ "$(calc "($2) ? 1 : 0")" = 1 ]; then
    echo "met"
  else
    echo "MISSED"
  fi
}
# compared_row ROW MEASURE OURS REFERENCE A B LIMIT: a row of the table ($fmt) whose
# target is A <= LIMIT * B, the two figures given as OURS and REFERENCE
compared_row() {
  # shellcheck disable=SC2059
  printf "$fmt" "$1" "$2" "$3" "$4" "$(ratio "$5" "$6")" \
    "$(printf '<= %-6s' "$7x")$(verdict "row$1" "$5 <= $7 * $6")"
}
mb() { calc "sprintf(\"%.2f MB\", $1 / 1e6)"; }
mir() { calc "sprintf(\"%.1f M Ir\", $1 / 1e6)"; }
sec() { calc "sprintf(\"%.3f s\", $1 / 1e6)"; }

# print_notes: the remarks, when there are any
print_notes() {
  if [ -s notes.txt ]; then
    echo
    echo "Notes (a row whose run failed is not valid):"
    sort -u notes.txt | sed 's/^/  /'
  fi
}

# The table's row format: number, measure, tarvex, reference, ratio, target.
fmt='%-2s %-26s %-20s %-24s %-11s %s\n'

# standalone: for a row script run on its own from the project root: builds the programs in
# Release (BUILD_DIR, default build-bench), sets gen, tarvex, ddfinfo and reps, and moves to a
# scratch folder that is removed at exit
standalone() {
  local build=${BUILD_DIR:-build-bench}
  bash scripts/deps.sh time >/dev/null
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target tarvex ddfinfo gen_qx >/dev/null
  [[ $build == /* ]] || build=$PWD/$build
  gen=$build/bin/gen_qx tarvex=$build/bin/tarvex ddfinfo=$build/bin/ddfinfo
  reps=${REPS:-5}
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cd "$tmp"
  echo "Making 30 days in $tmp ..."
}
