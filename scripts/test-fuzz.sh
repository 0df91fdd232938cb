#!/usr/bin/env bash
# CI stage: every fuzz target over its seeds and kept inputs, then a few seconds of fuzzing each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fuzz.sh "${CI_FUZZ_SECONDS:-5}"
