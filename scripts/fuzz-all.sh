#!/usr/bin/env bash
# Builds every libFuzzer target (in the build the tests use: clang,
# AddressSanitizer and UndefinedBehaviorSanitizer over the whole program,
# see scripts/configure.sh) and runs each on a corpus seeded from the test
# fixtures and the synthetic world, printing one summary line per target.
#
# Usage: scripts/fuzz-all.sh [seconds] [name-pattern]
#   seconds       time per target (default 60)
#   name-pattern  only targets whose name matches this extended regex
#   scripts/fuzz-all.sh --smoke   builds, then runs each target for 2000
#                                 inputs (the check of scripts/test.sh)
# FUZZ_BUILD_DIR names the build folder (default build/test, configured by
# scripts/configure.sh when it is not configured yet); JOBS the
# compile jobs (default 2); FUZZ_PARALLEL how many targets run at a time
# (default 2). Corpora grow in <build>/corpus/<target>; a crash, leak,
# time-out or sanitizer report is kept as <build>/findings/<target>-* and
# makes the script exit non-zero.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
smoke=0
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
fi
seconds="${1:-60}"
pattern="${2:-.}"
build="${FUZZ_BUILD_DIR:-$root/build/test}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
parallel="${FUZZ_PARALLEL:-2}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  "$root/scripts/configure.sh" "$build" >/dev/null
fi
if ! grep -q '^PN_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is not configured with the fuzz targets (PN_FUZZ); configure it with scripts/configure.sh" >&2
  exit 2
fi
cmake --build "$build" --target pn_fuzz -j"${JOBS:-2}"

manifest="$build/fuzz_targets.tsv"
mkdir -p "$build/corpus" "$build/findings" "$build/logs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
# Scratch files of the targets' sandboxes go to memory when it can be had.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

# Runs one target: seeds its corpus, fuzzes, and prints its summary line.
run_target() {
  local name="$1" exe="$2" seeds="$3" tool="$4" dict="$5" maxlen="$6"
  local corpus="$build/corpus/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus"
  if [[ "$tool" != "-" ]]; then "$tool" "$name" "$corpus"; fi
  local extra=()
  if [[ "$seeds" != "-" ]]; then IFS='|' read -r -a extra <<<"$seeds"; fi
  local args=(-max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$build/findings/$name-")
  if [[ "$dict" != "-" ]]; then args+=(-dict="$dict"); fi
  if [[ $smoke == 1 ]]; then args+=(-runs=2000); else args+=(-max_total_time="$seconds"); fi
  local start=$SECONDS status=0
  "$exe" "${args[@]}" "$corpus" "${extra[@]}" >"$log" 2>&1 || status=$?
  local runs files
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  local found
  found=$(find "$build/findings" -name "$name-*" -type f | wc -l)
  printf '%-24s runs %-10s time %4ss  corpus %-6s findings %s%s\n' "$name" "${runs:-?}" $((SECONDS - start)) \
    "$files" "$found" "$([[ $status != 0 ]] && echo "  FAILED (exit $status, see $log)")"
  # A run elsewhere (CI) keeps no files: the report's end goes with the line.
  if [[ $status != 0 ]]; then
    { echo "---- $name: the end of $log"; grep -v '^#[0-9]' "$log" | tail -n 80
      for f in "$build/findings/$name"-*; do
        [[ -f "$f" && $(stat -c %s "$f") -le 4096 ]] && echo "input $(basename "$f") (base64): $(base64 -w0 "$f")"
      done
      echo "---- $name: end"; } | sed 's/^/    /'
  fi
  return "$status"
}

failed=0
pids=()
while IFS=$'\t' read -r name exe seeds tool dict maxlen; do
  [[ -z "$name" ]] && continue
  [[ "$name" =~ $pattern ]] || continue
  run_target "$name" "$exe" "$seeds" "$tool" "$dict" "$maxlen" &
  pids+=($!)
  if (( ${#pids[@]} >= parallel )); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done <"$manifest"
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
