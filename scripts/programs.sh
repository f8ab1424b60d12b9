# Sourced by the scripts that run the programs, from the repository's root:
# installs what is missing, builds tarvex and ddfinfo (no tests) in $build
# (TARVEX_BUILD_DIR, default build/) and makes a temporary folder $tmp that is
# removed at exit.
bash scripts/deps.sh
build=${TARVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DTARVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarvex ddfinfo >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
