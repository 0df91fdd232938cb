#!/usr/bin/env bash
# CI stage: the suites of the game's code built with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DWP_ASAN=ON); the first report of either stops its test. LeakSanitizer runs too, with
# scripts/lsan.supp. To fit the CI budget of 2 cores this build is lean: -O0 with line tables only, no
# SDL backend, no benchmarks, and the test folders of the game's code (the SDL and tools suites run in
# the plain build only). It includes the fuzz targets' seeds and kept inputs (fuzz_inputs.*).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_ASAN=ON -DWP_WITH_SDL=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" \
  "-DWP_ONLY_TESTS=engine;ui;settings;quiz;shell;wordblocks;boardgen" >/dev/null
cmake --build "$BUILD_DIR" -j "${BUILD_JOBS:-$(nproc)}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${BUILD_JOBS:-$(nproc)}"
