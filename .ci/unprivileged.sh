#!/usr/bin/env bash
# The tests that root cannot run, since no permission refuses root, run as
# an unprivileged user made for them: CI runs as root, and these tests skip
# there. Every one of them must run and pass; a skip fails this step.
#
#   bash .ci/unprivileged.sh [BUILD_DIR]    (default: build/tests)
#
# Needs root (it adds the user when missing) and the build of the tests
# preset. The test program is copied where that user may run it, since the
# checkout may lie in a folder only root can enter.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/tests}"
user=tallyweave-ci
# The tests that refuse files by their permissions.
tests='PosixPlatformTest.*:*Permission*'

if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi
place="$(mktemp -d)"
trap 'rm -rf "$place"' EXIT
chmod 755 "$place"
cp "$build/tests/tallyweave_tests" "$place/"
output="$(cd /tmp && runuser -u "$user" -- "$place/tallyweave_tests" --gtest_filter="$tests" 2>&1)" ||
  { echo "$output"; echo "FAILED: the permission tests as $user"; exit 1; }
echo "$output" | grep -E '^\[ +(PASSED|SKIPPED|FAILED) +\]' || true
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "$output"
  echo "FAILED: a test skipped as $user"
  exit 1
fi
if ! grep -qE '^\[  PASSED  \] [1-9][0-9]* test' <<<"$output"; then
  echo "$output"
  echo "FAILED: no permission test ran as $user"
  exit 1
fi
