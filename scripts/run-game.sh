#!/usr/bin/env bash
# Builds the game and its demo data set, then starts it in a real window.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the game and its data set, not the tests and benchmarks.
cmake --build build -j "$(nproc)" --target quenvale demo-data-set
data=build/demo-data
mkdir -p "$data/SAVE"
cd "$data"
exec ../quenvale
