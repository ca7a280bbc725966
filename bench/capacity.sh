#!/usr/bin/env bash
# The whole program at the store's capacity against the I/O floor.
#
# For each capacity case (bench/make_capacity_tables.py) this times, with
# hyperfine, a whole run of the release program (answers piped in, console
# to /dev/null, the report written afresh) side by side with the floor: one
# cat that reads the same input bytes and writes a file as large as the
# report. It prints the ratio of the medians; the goal is at most 1.2. The
# table check (tallyweave-check over the same four tables) is timed in the
# same rounds, and its ratio to the whole run is printed too; the goal
# there is at most 2 as well.
#
# Both commands take a few milliseconds, most of it starting a process, so
# a drift in the machine's load while one command is timed would skew the
# ratio. The runs are therefore split into rounds that alternate the two
# commands, and the medians are taken over the runs of all rounds.
#
#   bench/capacity.sh [RUNS] [ROUNDS]   (default 200 runs of each command,
#                                        in 5 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
rounds=${2:-5}
runs_per_round=$(((runs + rounds - 1) / rounds))

if ! command -v hyperfine > /dev/null; then
  echo "== installing hyperfine"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends hyperfine
fi

cmake --preset release > /dev/null
cmake --build --preset release --target tallyweave tallyweave-check -j "$(nproc)" > /dev/null
program=$PWD/build/release/tallyweave
check=$PWD/build/release/tallyweave-check

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

summary=()
for case in distinct four_each one_four_times; do
  dir=$work/$case
  python3 bench/make_capacity_tables.py "$case" "$dir"
  cd "$dir"
  "$program" < answers > /dev/null
  report_bytes=$(stat -c %s a.TBL.csv)
  input_bytes=$(cat answers a.csv b.csv c.csv d.csv | wc -c)
  # The floor reads the inputs and, so that it writes as much as the
  # program does, a padding file that makes up the difference.
  head -c $((report_bytes > input_bytes ? report_bytes - input_bytes : 0)) /dev/zero > pad
  echo "== $case: inputs $input_bytes bytes, report $report_bytes bytes"
  # The capacity tables hold nothing to fix; the check must say so.
  "$check" --english a.csv b.csv c.csv d.csv > check.out || {
    cat check.out
    exit 1
  }
  for round in $(seq "$rounds"); do
    hyperfine --style none --warmup 5 --runs "$runs_per_round" \
      --export-json "$dir/times-$round.json" \
      --prepare 'rm -f a.TBL.csv floor.out' \
      -n program "$program < answers > /dev/null" \
      -n floor "cat answers a.csv b.csv c.csv d.csv pad > floor.out" \
      -n check "$check a.csv b.csv c.csv d.csv > /dev/null"
  done
  summary+=("$(python3 - "$case" "$dir"/times-*.json << 'EOF'
import json, statistics, sys
times = {"program": [], "floor": [], "check": []}
for path in sys.argv[2:]:
    for result in json.load(open(path))["results"]:
        times[result["command"]] += result["times"]
program, floor, check = (statistics.median(times[name]) for name in ("program", "floor", "check"))
verdict = "within" if program <= 1.2 * floor else "OVER"
check_verdict = "within" if check <= 2 * program else "OVER"
print("%-15s program %7.3f ms  floor %7.3f ms  ratio %5.2f  (%s 1.2x, %d runs each)"
      % (sys.argv[1], program * 1e3, floor * 1e3, program / floor, verdict,
         len(times["program"])))
print("%-15s check   %7.3f ms  program %5.3f ms  ratio %5.2f  (%s 2x: check / whole run)"
      % ("", check * 1e3, program * 1e3, check / program, check_verdict))
EOF
)")
  cd - > /dev/null
done

echo
echo "== ratio of medians, whole run / I/O floor, and check / whole run"
printf '%s\n' "${summary[@]}"
