# Sourced by the scripts that run the programs, from the repository's root:
# installs what is missing, builds tarvex, ddfinfo and the data generator
# gen_qx (no tests) in $build (TARVEX_BUILD_DIR, default build-demo/, relative
# to the repository or absolute), sets $bin to the folder of the programs and
# makes a temporary folder $tmp that is removed at exit.
bash scripts/deps.sh
build=${TARVEX_BUILD_DIR:-build-demo}
[[ $build == /* ]] || build=$PWD/$build
cmake -S . -B "$build" -DTARVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarvex ddfinfo gen_qx >/dev/null
bin=$build/bin
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
