#!/usr/bin/env bash
# Screenshots of the demo game in the real window under Xvfb with openbox, for
# a person to look at: build/walk_title.png, walk_scene.png (two characters
# and a message), walk_choice.png, walk_save.png (the save list with a
# thumbnail), walk_config.png, walk_gallery.png, walk_sound.png.
# A manual script, not a test: it paces itself with sleeps.
# usage: bench/walk_screenshots.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
game=$build/quenvale
title="Quenvale ver1.03 "
work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid=""
trap 'kill $game_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "walk screenshots: $*" >&2; exit 1; }
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/../tests/xvfb_display.sh"
[ -x "$game" ] && [ -d "$build/demo-data" ] || fail "build quenvale and demo-data first"

start_display
export SDL_AUDIODRIVER=dummy

mkdir -p "$work/run"
cp -r "$build/demo-data/." "$work/run/"
cd "$work/run"
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi
"${isolate[@]}" "$game" >"$work/game.log" 2>&1 &
game_pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled '$title'"

at() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.2; }
click() { at "$1" "$2"; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep "${3:-0.5}"; }
shoot() { import -window "$win" "$build/walk_$1.png" && echo "build/walk_$1.png"; }
pixel_at() { import -window "$win" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | awk 'NR==2 {print $3}'; }

at 790 590
sleep 9
shoot title
click 616 254 2.5      # new game
click 400 490 1        # the name entry's start button
click 325 520 4        # yes
# Messages until the first choice shows its box's frame at (262, 168); the
# message two clicks before it has both characters on the scene.
for i in $(seq 120); do
  [ "$(pixel_at 262 168)" = "#3B425A" ] && break
  import -window "$win" "$work/msg_$i.png"
  click 300 560 0.6
done
cp "$work/msg_$((i - 2)).png" "$build/walk_scene.png" && echo build/walk_scene.png
shoot choice
click 400 168 2        # Rio's cafe
for i in $(seq 4); do click 300 560 0.6; done
click 708 488 1.5      # system menu
click 400 199 1.5      # save
click 500 80 1         # slot 1
click 325 337 2        # yes
at 600 560
shoot save
xdotool click 3; sleep 1.5
click 708 488 1.5      # system menu
click 400 295 2        # configuration
at 600 560
shoot config
xdotool click 3; sleep 1.5
click 708 488 1.5
click 400 391 1        # to the title
click 325 337 3        # yes
click 616 425 3        # extras: the gallery
at 600 560
shoot gallery
click 115 203 2        # the sound room
at 600 560
shoot sound
