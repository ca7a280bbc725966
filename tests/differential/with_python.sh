#!/bin/sh
# Runs python3 with the arguments given, for ctest: where python3 is
# missing, the test is reported as skipped (status 77).
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing: skipped"; exit 77; }
exec python3 "$@"
