#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Without a display it plays a scripted demo
# headless and writes screenshots (the game says where). Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target wordpuzzle
exec "$BUILD_DIR/app/wordpuzzle" "$@"
