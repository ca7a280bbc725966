#!/usr/bin/env bash
# The benchmarks, built (preset "bench") and smoke-run: bench/merge_bench
# with each benchmark timed for a moment only, and bench/capacity.sh with a
# handful of runs. Figures from so few runs say nothing; the step shows that
# both still build and run to the end, in bounded time. Prints how long each
# part took.
#
#   bash .ci/bench.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"

echo "== bench: packages"
install_missing cmake make g++ libbenchmark-dev python3 hyperfine
step_done install

echo "== bench: build"
timeout 900 cmake --workflow --preset bench >/dev/null
step_done build

echo "== bench: merge_bench, a moment per benchmark"
timeout 120 build/bench/bench/merge_bench --benchmark_min_time=0.01
step_done merge_bench

echo "== bench: capacity.sh, 6 runs of each command in 2 rounds"
timeout 300 bash bench/capacity.sh 6 2
step_done capacity

timings_done bench
