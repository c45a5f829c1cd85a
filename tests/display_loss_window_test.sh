#!/usr/bin/env bash
# The display going away under the running game: the Xvfb it runs on is
# killed.  The game closes without a crash, writes SAVE/sys.dat as at any
# close, prints one line on standard error and exits with 1.  Once from a
# framed window, once from full screen.
set -u
game=$1
build=$2
title="Quenvale ver1.03 "
message="quenvale: the connection to the display was lost; closing the game"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'kill $xvfb_pid $game_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "display loss test: $*"; exit 1; }
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/xvfb_display.sh"

[ -d "$build/demo-data" ] || fail "no demo data set in $build"
cp -r "$build/demo-data/." "$work/"
mkdir -p "$work/SAVE"
cd "$work"
export SDL_AUDIODRIVER=dummy

lose_display() {  # mode -> fails unless the game closed as it should
  local mode=$1 win=""
  start_xvfb "$work/xvfb-$mode.log"
  rm -f SAVE/sys.dat
  # A "SAVE/sys.dat" of zeros starts the game in full screen.
  [ "$mode" = full ] && head -c 7552 /dev/zero >SAVE/sys.dat
  "$game" >"$work/out-$mode.log" 2>"$work/err-$mode.log" &
  game_pid=$!
  for _ in $(seq 300); do
    win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    kill -0 $game_pid 2>/dev/null || { cat "$work/err-$mode.log"; fail "$mode: the game ended before its window showed"; }
    sleep 0.1
  done
  [ -n "$win" ] || fail "$mode: no window titled '$title'"
  # Running frames (the draw thread and the mixer busy) when the display goes.
  sleep 2
  kill -0 $game_pid 2>/dev/null || fail "$mode: the game stopped on its own"
  rm -f SAVE/sys.dat
  kill -KILL $xvfb_pid
  wait $xvfb_pid 2>/dev/null
  xvfb_pid=""
  for _ in $(seq 200); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $game_pid 2>/dev/null && fail "$mode: the game did not end after its display went away"
  wait $game_pid
  local rc=$?
  game_pid=""
  [ $rc -eq 1 ] || { cat "$work/err-$mode.log"; fail "$mode: the game exited with $rc, not 1"; }
  [ "$(cat "$work/err-$mode.log")" = "$message" ] ||
    { cat "$work/err-$mode.log"; fail "$mode: standard error is not the one line '$message'"; }
  local size
  size=$(stat -c %s SAVE/sys.dat 2>/dev/null || echo 0)
  [ "$size" -eq 7552 ] || fail "$mode: SAVE/sys.dat is $size bytes, not 7552"
  # The settings written are the game's: the screen mode it ran in (the
  # word at 4: 1 framed, 0 full screen).
  local screen want=1
  [ "$mode" = full ] && want=0
  screen=$(od -An -tu4 -j4 -N4 SAVE/sys.dat | tr -d ' ')
  [ "$screen" = "$want" ] || fail "$mode: SAVE/sys.dat stores screen mode $screen, not $want"
}

for mode in framed full; do lose_display $mode; done
echo "display loss test: passed"
