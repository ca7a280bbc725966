#!/usr/bin/env bash
# The Windows executable: cross-built with MinGW-w64 and tested under wine.
#
#   bash .ci/windows.sh [BUILD_DIR]        (default: build/windows)
#
# Installs what it lacks, builds the program and every test for Windows with
# warnings as errors, runs the whole suite under wine as on a Japanese PC
# (ANSI code page 932, from a generated ja_JP.UTF-8 locale), packs the .zip
# and prints how long each step took. Needs root for the installs.
set -euo pipefail
exec </dev/null  # nothing here reads the terminal; wine must not either
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
export DEBIAN_FRONTEND=noninteractive

started=$SECONDS
step_started=$SECONDS
timings=()
step_done() {
  timings+=("$1 $((SECONDS - step_started)) s")
  step_started=$SECONDS
}

echo "== windows: packages"
source "$root/.ci/install-missing.sh"
install_missing cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest locales
# Wine takes its ANSI code page from the Linux locale: ja_JP gives 932.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
step_done install

echo "== windows: wine"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all WINEARCH=win64
export WINEPREFIX="${TMPDIR:-/tmp}/tallyweave-wine-$$"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# The order matters. One wineserver, started here and kept for the whole
# run, serves every test; without it each test waits seconds for wine's
# helpers to let go of its output pipe. Started from inside ctest it could
# hold ctest's pipes open and hang it. Test discovery during the build runs
# the test program, so this comes before the build.
wine wineboot --init >/dev/null 2>&1
wineserver -w
wineserver -p >/dev/null 2>&1
wine cmd /c exit 0 >/dev/null 2>&1
step_done wine

echo "== windows: build"
cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=ON -DTW_WERROR=ON -DTW_GTEST_FROM_SOURCE=ON \
  >/dev/null
cmake --build "$build" -j "$(nproc)"
step_done build

echo "== windows: tests under wine"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
step_done tests

echo "== windows: package"
(cd "$build" && cpack -G ZIP >/dev/null)
ls "$build"/*.zip
step_done package

echo "== windows: ${timings[*]}; total $((SECONDS - started)) s"
