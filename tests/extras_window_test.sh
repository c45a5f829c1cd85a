#!/usr/bin/env bash
# The extras in the real window under Xvfb with a window manager, on the demo
# data set: title -> extras, the pointer on side entry 1 lights its band (the
# highlight placed at 9, 179), a click opens the sound room (its panel placed
# at 259, 99), stop silences the music, a track's title starts it again (heard
# through SDL's disk audio driver, with its marker lit), and a right click
# goes back to the title.  Each screen is recognised by the frames
# quenvale-headless draws for the same steps.
set -u
game=$1
build=$2
name=extras
# shellcheck source=tests/window_screens.sh
. "$(dirname "$0")/window_screens.sh"

make_refs "0 move 790 590
7000 frame title.bmp
7100 move 616 425
7200 click left
9000 move 700 560
9500 frame extras.bmp
9600 move 112 203
10000 frame hover.bmp
10100 click left
12000 frame room.bmp
12100 move 574 535
12200 click left
13000 move 600 411
13100 click left
14000 frame playing.bmp
14100 click right
16000 frame back.bmp
16100 end
"
r=$work/ref
highlight=(9 179 200 227)   # side entry 1's band
panel=(259 99 780 420)      # the sound room's panel
marker=(537 398 580 424)    # track 20's marker
distinct "$r/extras.bmp" "$r/title.bmp"
distinct "$r/hover.bmp" "$r/extras.bmp" "${highlight[@]}"
distinct "$r/room.bmp" "$r/hover.bmp" "${panel[@]}"
distinct "$r/playing.bmp" "$r/room.bmp" "${marker[@]}"

start_game
wait_screen title title.bmp
click_at 616 425
wait_screen extras extras.bmp title.bmp
xdotool mousemove --window "$win" 700 560
sleep 0.5
xdotool mousemove --window "$win" 112 203
wait_screen "side entry 1's highlight" hover.bmp extras.bmp "${highlight[@]}"
import -window "$win" "$build/extras_window_side_entry.png"
click_at 112 203
wait_screen "sound room panel" room.bmp hover.bmp "${panel[@]}"

# Stop: once the decision's sound is over, nothing plays.
click_at 574 535
sleep 2
heard 1.5 && fail "music still plays after stop"
# Track 20 (the only one the demo set has): its marker lights and it is heard.
click_at 600 411
wait_screen "playing track's marker" playing.bmp room.bmp "${marker[@]}"
import -window "$win" "$build/extras_window_sound_room.png"
# Long past the decision's sound.
sleep 2.5
heard 1.5 || fail "the track is silent (the disk driver wrote only zeros)"

right_click 600 300
wait_screen "title after the extras" back.bmp playing.bmp
stop_game
echo "extras window test: passed"
