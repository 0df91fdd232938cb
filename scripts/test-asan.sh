#!/usr/bin/env bash
# CI stage: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (-DWP_ASAN=ON);
# the first report of either stops its test. LeakSanitizer runs too; scripts/lsan.supp holds the few
# leaks of system libraries that are not ours, each with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_ASAN=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${BUILD_JOBS:-$(nproc)}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${BUILD_JOBS:-$(nproc)}"
