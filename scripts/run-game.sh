#!/usr/bin/env bash
# Builds the game and its demo data set, then starts it in a real window.  It
# plays in the player's own folder, ${XDG_DATA_HOME:-$HOME/.local/share}/quenvale/:
# PICTURE/, SOUND/ and SCRIPT/ there link to the built set, and SAVE/ keeps the
# player's saves and settings through rebuilds, clean builds and test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the game and its data set, not the tests and benchmarks.
cmake --build build -j "$(nproc)" --target quenvale demo-data-set
tree=$(pwd)
data=$tree/build/demo-data
base=${XDG_DATA_HOME:-}
case $base in /*) ;; *) base=$HOME/.local/share ;; esac  # a relative value counts as unset
play=$base/quenvale
mkdir -p "$play/SAVE"
for d in PICTURE SOUND SCRIPT; do
  if [ -e "$play/$d" ] && [ ! -L "$play/$d" ]; then
    echo "run-game.sh: $play/$d is not a link to the built data set; move it away first" >&2
    exit 1
  fi
  ln -sfn "$data/$d" "$play/$d"
done
# Saves made while the game still played inside the build tree come along
# once, into a save folder that has none of its own yet.
if [ -z "$(ls -A "$play/SAVE")" ]; then
  old=()
  for f in "$data"/SAVE/sys.dat "$data"/SAVE/*.sav "$data"/SAVE/*.bmp; do [ -f "$f" ] && old+=("$f"); done
  if [ ${#old[@]} -gt 0 ]; then
    cp -p "${old[@]}" "$play/SAVE/"
    echo "run-game.sh: copied the saves of $data/SAVE to $play/SAVE" >&2
  fi
fi
cd "$play"
exec "$tree/build/quenvale"
