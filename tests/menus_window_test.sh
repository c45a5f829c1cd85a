#!/usr/bin/env bash
# The menus in the real window under Xvfb with a window manager, on the demo
# data set: title -> configuration, a mouse drag of the music handle from 576
# to 675 (the top of the scale), right click back to the title, and SAVE/sys.dat
# holds level 6 at 0x150.  Then a new game, saved into the first row from the
# system menu: the save list and, from the title, the load list show the saved
# scene's picture in that row (screenshots in the build directory), and Yes
# in the load dialog brings the scene back.  Each screen is recognised by the
# frames quenvale-headless draws for the same steps.
set -u
game=$1
build=$2
name=menus
# shellcheck source=tests/window_screens.sh
. "$(dirname "$0")/window_screens.sh"

# Game-time steps of the reference run; the window run takes the same ones.
make_refs "0 move 790 590
7000 frame title.bmp
7100 move 616 367
7200 click left
8800 frame config.bmp
9000 move 576 74
9100 press left
9200 move 600 74
9300 move 640 74
9400 move 675 74
9500 release left
9700 frame drag.bmp
9900 click right
11500 frame title2.bmp
11600 move 616 254
11700 click left
13500 frame name.bmp
14000 move 400 490
14100 click left
15000 move 324 521
15100 click left
18000 move 700 480
18100 click left
19500 move 400 200
19600 click left
21500 frame list0.bmp
21600 click right
24000 frame scene.bmp
24100 move 700 480
24200 click left
25700 move 400 200
25800 click left
27500 move 500 80
27600 click left
28500 move 324 340
28600 click left
30000 frame saved.bmp
30100 click right
32600 move 700 480
32700 click left
34200 move 400 392
34300 click left
35500 move 324 340
35600 click left
39000 frame title3.bmp
39100 move 616 310
39200 click left
41000 frame load.bmp
41100 move 500 80
41200 click left
42200 move 324 340
42300 click left
48000 frame resumed.bmp
48100 end
"
[ -s "$work/ref/SAVE/save1.sav" ] || fail "the headless run saved nothing"
[ "$(od -An -tx1 -j336 -N1 "$work/ref/SAVE/sys.dat" | tr -d ' ')" = 06 ] || fail "the headless run kept no level 6"
r=$work/ref
distinct "$r/config.bmp" "$r/title.bmp"
distinct "$r/drag.bmp" "$r/config.bmp" 470 50 700 100
distinct "$r/list0.bmp" "$r/scene.bmp"
# The first row's picture box: empty before the save, the scene's after.
thumb=(640 30 765 120)
distinct "$r/saved.bmp" "$r/list0.bmp" "${thumb[@]}"
distinct "$r/load.bmp" "$r/title3.bmp"

start_game
wait_screen title title.bmp
import -window "$win" "$build/menus_window_title.png"

# Configuration, and the music handle dragged across the scale.
click_at 616 367
wait_screen configuration config.bmp title.bmp
xdotool mousemove --window "$win" 576 74
sleep 0.3
xdotool mousedown 1
for x in 600 640 675; do
  sleep 0.15
  xdotool mousemove --window "$win" "$x" 74
done
sleep 0.15
xdotool mouseup 1
sleep 0.5
wait_screen "handle at the top of the scale" drag.bmp config.bmp 470 50 700 100
import -window "$win" "$build/menus_window_config.png"
right_click 790 590
wait_screen "title after the configuration" title2.bmp config.bmp
level=$(od -An -tx1 -j336 -N1 SAVE/sys.dat 2>/dev/null | tr -d ' ')
[ "$level" = 06 ] || fail "sys.dat holds '$level' at 0x150 after the configuration, not 06"

# A new game with the names offered.
click_at 616 254
wait_screen "name entry" name.bmp title2.bmp
click_at 400 490
sleep 1
click_at 324 521
sleep 3
# The system menu's save list, and back: the scene is rebuilt around its message.
click_at 700 480
sleep 1.5
click_at 400 200
wait_screen "empty save list" list0.bmp
right_click 500 300
wait_screen scene scene.bmp list0.bmp
# Saved into the first row: its picture is the scene's.
click_at 700 480
sleep 1.5
click_at 400 200
wait_screen "save list" list0.bmp scene.bmp
click_at 500 80
sleep 1
click_at 324 340
wait_screen "saved scene's picture in the save list" saved.bmp list0.bmp "${thumb[@]}"
import -window "$win" "$build/menus_window_save_list.png"
sizes="$(stat -c %s SAVE/save1.sav 2>/dev/null) $(stat -c %s SAVE/save1.bmp 2>/dev/null)"
[ "$sizes" = "4252 29636" ] || fail "the save wrote SAVE/save1.sav and save1.bmp of '$sizes' bytes, not 4252 and 29636"

# To the title through the system menu, and the load list.
right_click 500 300
sleep 2.5
click_at 700 480
sleep 1.5
click_at 400 392
sleep 1.2
click_at 324 340
wait_screen "title after the game" title3.bmp scene.bmp
click_at 616 310
wait_screen "load list" load.bmp title3.bmp
wait_screen "saved scene's picture in the load list" load.bmp list0.bmp "${thumb[@]}"
import -window "$win" "$build/menus_window_load_list.png"
click_at 500 80
sleep 1
click_at 324 340
wait_screen "scene loaded from the title" resumed.bmp load.bmp

stop_game
level=$(od -An -tx1 -j336 -N1 SAVE/sys.dat 2>/dev/null | tr -d ' ')
[ "$level" = 06 ] || fail "sys.dat holds '$level' at 0x150 after closing, not 06"
echo "menus window test: passed"
