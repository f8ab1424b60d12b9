#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that both programs and both
# manual pages arrive, that the programs run from there, and that each page
# renders without a warning.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for program in tarvex ddfinfo; do
  bin=$prefix/bin/$program
  page=$prefix/share/man/man1/$program.1
  if [ ! -x "$bin" ]; then
    echo "missing: bin/$program"
    status=1
  elif ! "$bin" --version >/dev/null; then
    echo "bin/$program --version failed"
    status=1
  fi
  if [ ! -f "$page" ]; then
    echo "missing: share/man/man1/$program.1"
    status=1
    continue
  fi
  # man prints its warnings on standard error; a clean page prints none.
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$program.1 renders with warnings:"
    echo "$warnings"
    status=1
  fi
done
exit $status
