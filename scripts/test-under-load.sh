#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) while another program
# keeps every core busy, to show that no test depends on the machine's
# speed.
#
#   scripts/test-under-load.sh [-- command ...]
#
# The load is one CPU-bound worker per core (stress-ng --cpu, which
# scripts/install-deps.sh installs; a shell busy loop per core when it is
# missing), started before the command and stopped after it.
#
# Environment:
#   CPUS=<list>   taskset's core list (for example 0,1): the command and the
#                 load both run on these cores only; default every core.
#   LOAD=<n>      busy workers; default one per core the command may use.
#   RUNS=<n>      runs of the command, one after another; default 1. The
#                 script stops at the first run that fails.
#   Anything else (JOBS, BUILD_DIR, CCACHE_DISABLE, ...) goes to the command.
#
# Instead of the whole test command, another command can run under the same
# load, for example the tests of a build that is already there:
#   scripts/test-under-load.sh -- ctest --test-dir build/test -j 8
set -euo pipefail
cd "$(dirname "$0")/.."

command=(scripts/test.sh)
if [ "${1:-}" = "--" ]; then
  shift
  [ $# -gt 0 ] && command=("$@")
elif [ $# -gt 0 ]; then
  echo "usage: $0 [-- command ...]" >&2
  exit 2
fi

pin=()
if [ -n "${CPUS:-}" ]; then
  pin=(taskset -c "$CPUS")
fi
cores=$("${pin[@]}" nproc)
load=${LOAD:-$cores}
runs=${RUNS:-1}
case "$load$runs" in *[!0-9]*) echo "LOAD and RUNS are numbers" >&2; exit 2 ;; esac

scripts/install-deps.sh

workers=()
stop_load() {
  local pid
  for pid in "${workers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${workers[@]}"; do wait "$pid" 2>/dev/null || true; done
  workers=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# stress-ng stops its own workers when it is stopped.
if [ "$load" -gt 0 ]; then
  if command -v stress-ng >/dev/null; then
    "${pin[@]}" stress-ng --cpu "$load" --quiet &
    workers+=("$!")
  else
    for ((i = 0; i < load; ++i)); do
      "${pin[@]}" sh -c 'while :; do :; done' &
      workers+=("$!")
    done
  fi
fi

echo "== load: $load busy workers on ${CPUS:-every core} ($cores cores), load average $(cut -d' ' -f1-3 /proc/loadavg)"
rc=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  set +e
  "${pin[@]}" "${command[@]}"
  rc=$?
  set -e
  echo "== run $run of $runs under load: exit $rc, $(($(date +%s) - start)) s wall, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  [ "$rc" -eq 0 ] || break
done
exit "$rc"
