#!/usr/bin/env bash
# The Windows executable: cross-built with MinGW-w64 and tested under wine.
#
#   bash .ci/windows.sh [BUILD_DIR]        (default: build/windows)
#   TW_WINE_RUNS=5 bash .ci/windows.sh     (the test run five times, each in
#                                           a wine prefix of its own)
#
# Installs what it lacks, builds the program and every test for Windows with
# warnings as errors, runs the whole suite under wine as on a Japanese PC
# (ANSI code page 932, from a generated ja_JP.UTF-8 locale) in a new wine
# prefix and prints how long each step took (tools/dist.sh packs the .zip,
# with the page). Needs root for the installs.
set -euo pipefail
exec </dev/null  # nothing here reads the terminal; wine must not either

# Wine's preloader is placed low in memory, and with address randomization
# the kernel starts its heap anywhere in the gigabyte above it. Now and then
# that heap covers 0x7ffe0000, the page every Windows program expects its
# shared user data at, and wine cannot start the program at all ("failed to
# map the shared user data": a test that ends with no output). Without
# randomization the heap always follows the preloader, clear of that page;
# children inherit the setting, so every wine process of the run gets it.
if [[ -z "${TW_WINE_FIXED_LAYOUT:-}" ]]; then
  export TW_WINE_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" --addr-no-randomize bash "${BASH_SOURCE[0]}" "$@"
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
runs="${TW_WINE_RUNS:-1}"
export DEBIAN_FRONTEND=noninteractive

source "$root/.ci/timing.sh"

echo "== windows: packages"
source "$root/.ci/install-missing.sh"
install_missing cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest locales
# Wine takes its ANSI code page from the Linux locale: ja_JP gives 932.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
step_done install

# The build runs no Windows program: the test list is taken under wine when
# the tests start, in the prefix made for them.
echo "== windows: build"
# Preset "windows"; BUILD_DIR, when given, takes the place of its folder.
cmake -S "$root" --preset windows -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"
step_done build

# A locale made by this script is there for the programs it starts, though
# not for this shell, which looked for locales before it was made.
{ export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; } 2>/dev/null
export WINEDEBUG=-all WINEARCH=win64
# Ends the prefix's wine and removes the prefix and the folder of the
# server's socket, which the prefix's file "wineserver" names.
stop_wine() {
  [[ -n "${WINEPREFIX:-}" ]] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  local sockets
  sockets="$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)"
  if [[ "$sockets" == wine-?????? ]]; then
    rm -rf "${TMPDIR:-/tmp}/$sockets"
  fi
  rm -rf "$WINEPREFIX"
  unset WINEPREFIX
}
trap stop_wine EXIT

# A new prefix with one wineserver, started here and kept until stop_wine,
# for every test; without it each test waits seconds for wine's helpers to
# let go of its output pipe, and started from inside ctest it could hold
# ctest's pipes open and hang it. The order matters: the prefix is made and
# its first server has ended before the kept one starts; a first program
# then starts wine's services, and the set-up waits until every process the
# services start has settled before a test runs.
start_wine() {
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tallyweave-wine-XXXXXX")"
  export WINEPREFIX
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
  wineserver -p >/dev/null 2>&1
  wine cmd /c exit 0 >/dev/null 2>&1
  wait_until_wine_settles
}

# The processes of this prefix's wine, one line each, known by their command
# lines and the prefix in their environment. A process may end between the
# listing and the look at it.
wine_processes() {
  local pid
  for pid in $(pgrep -f -- '^[A-Za-z]:\\|wineserver' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)"
    fi
  done | sort
}

# Wine starts its services in the background, some only seconds after the
# first program ended; wait (at most 30 s) until no process has come or gone
# for two seconds.
wait_until_wine_settles() {
  local before after waited=0
  after="$(wine_processes)"
  while ((waited < 30)); do
    before="$after"
    sleep 2
    waited=$((waited + 2))
    after="$(wine_processes)"
    if [[ "$after" == "$before" ]]; then
      echo "== windows: wine settled after $waited s, $(grep -c . <<<"$after") processes"
      return 0
    fi
  done
  echo "== windows: wine's services still changing after 30 s; testing all the same"
}

# The failed tests of the last ctest run that wine failed to start: tests
# run by wine itself of which not one line of output comes from the test
# program, which prints its first line before any test starts; at most
# wine's own error lines ("0034:err:", "err:" and "wine:"), as when it could
# not load the program's libraries or map its memory. (With those messages silenced, as for the golden
# cases, such a test ends with no output at all.)
tests_that_never_started() {
  local log="$build/Testing/Temporary"
  [[ -s "$log/LastTestsFailed.log" ]] || return 0
  awk 'FNR == NR { sub(/^[0-9]+:/, ""); failed[$0] = 1; next }
       /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, "Test: ") + 6) }
       /^Command: / { by_wine = /^Command: "[^"]*\/wine"/ }
       /^Output:$/ { getline; inside = 1; started = 0; next }
       inside && /^<end of output>$/ {
         inside = 0
         if (by_wine && !started && name in failed) print name
         next
       }
       inside && !/^([0-9a-f]+:)?err:|^wine: |^$/ { started = 1 }' \
    "$log/LastTestsFailed.log" "$log/LastTest.log"
}

# The whole suite; a test that wine failed to start (and only such a test)
# is started once more, and the run says so.
run_tests() {
  local ctest=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
               --timeout 300)
  "${ctest[@]}" && return 0
  local failed never_started
  failed="$(grep -c . "$build/Testing/Temporary/LastTestsFailed.log" || true)"
  never_started="$(tests_that_never_started)"
  if [[ -z "$never_started" || "$(grep -c . <<<"$never_started")" != "$failed" ]]; then
    return 1
  fi
  echo "== windows: wine did not start these tests (their output is above); once more:"
  echo "$never_started"
  "${ctest[@]}" --rerun-failed
}

for ((run = 1; run <= runs; run++)); do
  echo "== windows: wine, a new prefix (run $run of $runs)"
  start_wine
  step_done "wine-$run"
  echo "== windows: tests under wine (run $run of $runs)"
  run_tests
  step_done "tests-$run"
  stop_wine
done

timings_done windows
