#!/usr/bin/env bash
# The libFuzzer targets: builds them with clang in build/fuzz and runs each
# for TW_FUZZ_SECONDS (default 60) on a copy of its seed corpus, through
# ctest. A finding fails the run; the input that caused it is left under
# build/fuzz/fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

source .ci/install-missing.sh
install_missing cmake make clang libclang-rt-14-dev

seconds=${TW_FUZZ_SECONDS:-60}
echo "== fuzz targets, ${seconds} s each"
cmake -S . -B build/fuzz -DTW_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WERROR=ON -DTW_FUZZ_SECONDS="$seconds"
cmake --build build/fuzz -j "$(nproc)" --target table_fuzz fields_fuzz run_fuzz check_fuzz
ctest --test-dir build/fuzz --output-on-failure --no-tests=error -j "$(nproc)" -R '^fuzz\.'
