#!/usr/bin/env bash
# The differential of tallyweave-check (tests/differential/README.md): the
# corpus of hand-made tables, then generated table sets, as many workers as
# cores, run against the programs that the README's test command built,
# with the check's fixes. Prints the tables per kind and case and the time
# taken; any miss, alarm, fault of a fixed copy or disagreement of the
# person's reading fails the step, and so does a run in which fewer sets than
# asked finish within the time limit. Bounded twice: no set is started after
# the time limit, and timeout ends the step in any case.
set -euo pipefail
source "$(dirname "$0")/prologue.sh"
install_missing python3
step_done install

build=build/tests
programs=(--tallyweave "$build/tallyweave" --check "$build/tallyweave-check")
# Both run, so that a failing corpus still shows the sets' figures.
status=0
echo "== differential: the corpus"
timeout 120 python3 tests/corpus/corpus.py "${programs[@]}" --fix || status=1
step_done corpus
sets=${TW_DIFFERENTIAL_SETS:-1200}
echo "== differential: $sets table sets, $(nproc) workers"
timeout 300 python3 tests/differential/differential.py "${programs[@]}" \
  --sets "$sets" --seed 100000 --jobs "$(nproc)" --fix --time-limit 240 || status=1
step_done sets
timings_done differential
exit "$status"
