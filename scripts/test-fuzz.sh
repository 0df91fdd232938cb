#!/usr/bin/env bash
# Every fuzz target over its seeds and kept inputs, then a few seconds of libFuzzer each (clang build).
# Not called from scripts/test.sh: on 2 cores it would take CI past its 20 minutes; the seeds and kept
# inputs run in CI all the same, as the ctest tests fuzz_inputs.* of the plain and the ASan builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fuzz.sh "${CI_FUZZ_SECONDS:-5}"
