#!/usr/bin/env bash
# The differential of tallyweave-check (tests/differential/README.md):
# generated table sets, as many workers as cores, run against the programs
# that the README's test command built, with the check's fixes. Prints the
# table per kind and the time taken; any miss, alarm or fault of a fixed
# copy fails the step. Bounded twice: no set is started after the time
# limit, and timeout ends the step in any case.
set -euo pipefail
source "$(dirname "$0")/prologue.sh"
install_missing python3
step_done install

build=build/tests
sets=${TW_DIFFERENTIAL_SETS:-3000}
echo "== differential: $sets table sets, $(nproc) workers"
timeout 300 python3 tests/differential/differential.py \
  --tallyweave "$build/tallyweave" --check "$build/tallyweave-check" \
  --sets "$sets" --seed 100000 --jobs "$(nproc)" --fix --time-limit 200
step_done sets
timings_done differential
