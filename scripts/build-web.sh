#!/usr/bin/env bash
# Installs what is missing and builds the browser build: the game's web folder (BUILD_DIR/web, when
# the web game is there) and the wasm test suites. Usage: scripts/build-web.sh [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_BUILD_DIR="${WEB_BUILD_DIR:-build-web}"
scripts/web-deps.sh "$WEB_BUILD_DIR"
# -Os: measured against -O1 and -O3 for build time and wasm size (see README).
emcmake cmake -S . -B "$WEB_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$WEB_BUILD_DIR" -j "$(nproc)" ${1:+--target "$@"}
