#!/usr/bin/env bash
# Line and branch coverage of src/ by every test: the suite built with gcc
# --coverage (preset "coverage"), run, then gcovr's table and summary. The
# figures are for reading: none of them fails the run, a failing test does.
#
#   bash .ci/coverage.sh          (leaves build/coverage/coverage.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

source .ci/install-missing.sh
install_missing g++ cmake make libgtest-dev gcovr

cmake --preset coverage >/dev/null
cmake --build --preset coverage
# Counts from earlier runs, and from the test listing the build itself ran,
# would be added to this run's.
find build/coverage -name '*.gcda' -delete
ctest --preset coverage

# Branches that only the compiler's exception paths take, and those it can
# prove are never taken, say nothing about the tests.
gcovr --root . --filter 'src/' --exclude-unreachable-branches --exclude-throw-branches \
  --print-summary build/coverage | tee build/coverage/coverage.txt
