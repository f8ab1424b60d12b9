#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when any is missing.
# Usage: scripts/deps.sh [extra-package...]
set -euo pipefail
# python3-* run the Python reader's tests, parallel the many-stations test; libjcdf-java and a
# Java runtime read CDF files back in the tests; tzdata's right/ zones count leap seconds for
# the TT2000 tests.
need=(cmake make g++ libgtest-dev libtomlplusplus-dev zip unzip man-db groff-base
  python3-numpy python3-pandas python3-pytest python3-venv python3-setuptools parallel
  libjcdf-java default-jre-headless tzdata "$@")
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
