#!/usr/bin/env bash
# Memcheck over the unit tests and over the program on every golden case:
# an invalid read or write, a use of an uninitialised value or a leak fails
# the run. Builds in build/valgrind (preset "valgrind") without sanitizers,
# which would get in valgrind's way.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

source .ci/install-missing.sh
install_missing valgrind

build=build/valgrind
cmake --preset valgrind
cmake --build --preset valgrind -j "$(nproc)"

# Leaks count when definite or indirect; "possibly lost" blocks are the C
# library's own (iconv's modules, loaded once). Children forked by death
# tests and by the end-to-end tests stay silent: the former abort on
# purpose, the latter run the program natively once they exec it.
memcheck=(valgrind --tool=memcheck --error-exitcode=1 --leak-check=full
          --errors-for-leak-kinds=definite,indirect --child-silent-after-fork=yes --quiet)

echo "== unit tests under memcheck"
"${memcheck[@]}" "$build/tests/tallyweave_tests" --gtest_brief=1

echo "== the program on the golden cases under memcheck"
# run_case.cmake starts the program through EMULATOR; memcheck's reports go
# to standard error, which must match the case's, and its status replaces
# the program's, so any error fails the case.
emulator=$(IFS=';'; echo "${memcheck[*]}")
failed=0
for case_dir in tests/golden/cases/*/; do
  name=$(basename "$case_dir")
  if cmake -DPROGRAM="$PWD/$build/tallyweave" -DCASE_DIR="$PWD/$case_dir" \
      -DWORK_DIR="$PWD/$build/golden-memcheck/$name" "-DEMULATOR=$emulator" \
      -P tests/golden/run_case.cmake; then
    echo "   $name: clean"
  else
    failed=1
  fi
done
exit "$failed"
