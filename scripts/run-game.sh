#!/usr/bin/env bash
# Builds the game and its demo data set, then starts it in a real window.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
data=build/demo-data
mkdir -p "$data/SAVE"
cd "$data"
exec ../quenvale
