#!/usr/bin/env bash
# The libFuzzer targets: builds them with clang in build/fuzz (preset "fuzz")
# and runs each for TW_FUZZ_SECONDS (default 60) on a copy of its seed
# corpus, through ctest. A finding fails the run; the input that caused it
# is left under build/fuzz/fuzz/runs/<target>/.
#
# The runs use a fixed seed (TW_FUZZ_SEED, default 1), so they meet the
# same inputs on every machine, cut off at the time limit: a CI result can
# be replayed and never changes by chance. TW_FUZZ_SEED=0 explores afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

source .ci/install-missing.sh
install_missing cmake make clang libclang-rt-14-dev

seconds=${TW_FUZZ_SECONDS:-60}
seed=${TW_FUZZ_SEED:-1}
echo "== fuzz targets, ${seconds} s each, seed ${seed}"
cmake --preset fuzz -DTW_FUZZ_SECONDS="$seconds" -DTW_FUZZ_SEED="$seed"
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz -j "$(nproc)"
