#!/usr/bin/env bash
# CI stage: the board generator's tests (its worker threads) built with ThreadSanitizer
# (-DWP_TSAN=ON); any report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR="${TSAN_BUILD_DIR:-build-tsan}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_TSAN=ON -DWP_WITH_SDL=OFF \
  -DWP_ONLY_TESTS=boardgen >/dev/null
cmake --build "$BUILD_DIR" -j "${BUILD_JOBS:-$(nproc)}" --target boardgen_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$BUILD_DIR/tests/boardgen/boardgen_tests" --gtest_brief=1
