#!/usr/bin/env bash
# Runs one batch of a GoogleTest program for CTest (cmake/PelmaroTestBatches.cmake)
# and passes its output and exit code on, except that a batch whose cases
# were all skipped (none passed, none failed) exits 77, which CTest shows
# as skipped. A batch with a failure stays failed whatever else it printed.
#
# Usage: run-gtest-batch.sh <program> <arguments...>
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/gtest-batch.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# GoogleTest's summary: "[==========] <n> tests from <m> test suites ran."
# and, when some were skipped, "[  SKIPPED ] <k> tests, listed below:".
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tail -n 1)
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -n 1)
if [ "$status" -eq 0 ] && [ -n "$ran" ] && [ "$ran" != 0 ] && [ "$ran" = "$skipped" ]; then
  exit 77
fi
exit "$status"
