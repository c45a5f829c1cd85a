#!/usr/bin/env bash
# Brings the real game (under Xvfb with openbox, SDL's dummy audio driver
# unless SDL_AUDIODRIVER says otherwise) to the message over the town with
# both characters, as bench/game_under_xvfb.sh does, and runs a command there
# against it: $QV_PID is the game's process id, $DISPLAY its display.  For
# looking at where an idle scene spends its time:
#
#   bench/at_scene.sh [GAME] [DEMO_DATA_DIR] -- COMMAND...
#
#   bench/at_scene.sh -- sh -c 'perf record -e cpu-clock -g -p $QV_PID -o /tmp/p.data -- sleep 10'
#   bench/at_scene.sh -- sh -c 'strace -c -f -p $QV_PID -o /tmp/s.txt & sleep 10; kill $!'
#
# With QV_AT=first the command runs at the first message instead.
set -u
game=build/quenvale
data=build/demo-data
if [ "${1:-}" != "--" ] && [ $# -gt 0 ]; then game=$1; shift; fi
if [ "${1:-}" != "--" ] && [ $# -gt 0 ]; then data=$1; shift; fi
[ "${1:-}" = "--" ] && shift
game=$(readlink -f "$game")
data=$(readlink -f "$data")
title="Quenvale ver1.03 "
[ -x "$game" ] || { echo "no game at $game"; exit 1; }
[ -d "$data" ] || { echo "no demo data at $data"; exit 1; }
[ $# -gt 0 ] || { echo "usage: $0 [GAME] [DEMO_DATA_DIR] -- COMMAND..."; exit 1; }

fail() { echo "at_scene: $*" >&2; exit 1; }
work=$(mktemp -d)
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/../tests/xvfb_display.sh"
click() { held_click "$@"; }

start_display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cp -r "$data/." "$work/"
mkdir -p "$work/SAVE"
cd "$work" || exit 1
"$game" >/dev/null 2>"$work/err.log" &
pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window"
sleep 8
click 616 254
sleep 2
click 400 490
sleep 1.5
click 325 521
sleep 8
if [ "${QV_AT:-scene}" != first ]; then
  for _ in $(seq 10); do
    click 300 560
    sleep 4.5
  done
  sleep 2
fi
QV_PID=$pid "$@"
rc=$?
kill -TERM $pid
wait $pid 2>/dev/null
kill "$wm_pid" "$xvfb_pid" 2>/dev/null
wait "$wm_pid" "$xvfb_pid" 2>/dev/null
cd / && rm -rf "$work"
exit $rc
