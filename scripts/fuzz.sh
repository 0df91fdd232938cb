#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address + undefined sanitizers) and runs each for
# SECONDS, starting from its seeds and every input kept in fuzz/regressions. Prints the executions and
# findings per target; non-zero on any finding (a crash, a sanitizer report, a leak, a timeout, an
# out-of-memory, or a broken round trip). A finding is left in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh SECONDS [TARGET...]     FUZZ_JOBS=2 targets at a time (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
scripts/deps.sh clang-14 libclang-rt-14-dev
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${FUZZ_JOBS:-2}"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWP_FUZZ=ON -DWP_WITH_SDL=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${BUILD_JOBS:-$(nproc)}" --target fuzz_all
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(save board scene replay quiz_category settings_db)

run_one() {
  local t="$1" out="$BUILD_DIR/fuzz-runs/$1"
  rm -rf "$out" "$BUILD_DIR/findings/$t"
  mkdir -p "$out/corpus" "$BUILD_DIR/findings/$t"
  local dict=()
  [ -f "fuzz/dicts/$t.dict" ] && dict=(-dict="fuzz/dicts/$t.dict")
  # The first folder takes new inputs; the seeds and the kept inputs are only read.
  mapfile -t inputs < "$BUILD_DIR/fuzz/fuzz_$t.inputs"
  local rc=0
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$BUILD_DIR/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$BUILD_DIR/findings/$t/" "${dict[@]}" \
    "$out/corpus" "${inputs[@]}" > "$out/log" 2>&1 || rc=$?
  local execs found
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$BUILD_DIR/findings/$t" -type f | wc -l)
  [ "$rc" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  printf '%-14s execs %8s   corpus %5s   findings %s\n' "$t" "${execs:-?}" \
    "$(find "$out/corpus" -type f | wc -l)" "$found" > "$out/summary"
  if [ "$found" -ne 0 ]; then
    { echo "---- $t: last lines of $out/log"; grep -E '==FINDING==|ERROR:|SUMMARY:|#[0-9]+ 0x' "$out/log" | head -20
      find "$BUILD_DIR/findings/$t" -type f; } >> "$out/summary"
  fi
}

echo "Fuzzing ${TARGETS[*]} for ${SECONDS_EACH} s each, $JOBS at a time"
running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
done
wait
status=0
for t in "${TARGETS[@]}"; do
  cat "$BUILD_DIR/fuzz-runs/$t/summary"
  grep -q 'findings 0$' "$BUILD_DIR/fuzz-runs/$t/summary" || status=1
done
[ "$status" -eq 0 ] && echo "No findings." || echo "FINDINGS: see $BUILD_DIR/findings/ and $BUILD_DIR/fuzz-runs/<target>/log"
exit "$status"
