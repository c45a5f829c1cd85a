#!/usr/bin/env bash
# A new game in the real window under Xvfb with a window manager, on the demo
# data set, reached as a player reaches it: the title, a click on new game,
# the name entry's start button and Yes in its dialog.  The first script then
# types its first message into the window under its name plate, a click
# completes it and the next click brings the next message, and Space hides
# the window and shows it again; Return then ends that message and completes
# the one after (on the demo story, the first with a name on its plate), and
# the right button hides and shows the window too.
# Each of these moments is compared with the frame quenvale-headless draws at
# the same point of the same run and checked on its own (the text grows while
# typed and stays put once complete, the next message replaces it, hiding
# changes the window area and showing brings it back as it was); a screenshot
# of each is left in the build directory (play_window_*.png).  Clicks and keys
# are bare taps, down and up at once, as a quick player gives them.
#
# The text speed is set to its slowest in SAVE/sys.dat (135 ms a character),
# so a message is still being typed when the window is first seen, whatever
# the load of the machine.
set -u
game=$1
build=$2
title="Quenvale ver1.03 "
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
trap 'kill $xvfb_pid $game_pid $wm_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "play window test: $*"; [ -f "$work/game.log" ] && tail -5 "$work/game.log"; exit 1; }
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/xvfb_display.sh"

[ -d "$build/demo-data" ] || fail "the build made no demo data set"
command -v import >/dev/null 2>&1 || fail "imagemagick's import is missing"
command -v convert >/dev/null 2>&1 || fail "imagemagick's convert is missing"
command -v python3 >/dev/null 2>&1 || fail "python3 is missing"

# The settings both runs start from: the game's own defaults, as it writes
# them on closing, with text speed 0.
mkdir -p "$work/seed/SAVE"
cp -r "$build/demo-data/." "$work/seed/"
printf '0 close\n' >"$work/seed/t.txt"
(cd "$work/seed" && "$build/quenvale-headless" t.txt >/dev/null 2>&1) || fail "the headless driver could not write settings"
[ -f "$work/seed/SAVE/sys.dat" ] || fail "the headless driver wrote no SAVE/sys.dat"
printf '\0\0\0\0' | dd of="$work/seed/SAVE/sys.dat" bs=1 seek=$((0x148)) conv=notrunc status=none

# The frames the window must show.  The mouse rests at (300, 200), away from
# the window's buttons, when it clicks in play.  The first message starts
# typing about 13 s in; at 135 ms a character it is still typing at 14 s,
# the next one (after a picture's fade) at 17 s, the one after at 22 s.
mkdir -p "$work/ref"
cp -r "$build/demo-data/." "$work/ref/"
cp -r "$work/seed/SAVE" "$work/ref/"
cat >"$work/ref/t.txt" <<'EOF'
0 move 790 590
7000 frame title.bmp
7100 move 616 254
7200 click left
9500 frame name.bmp
9600 move 400 490
9700 click left
10200 frame confirm.bmp
10300 move 325 520
10400 click left
11000 move 300 200
14000 frame typing.bmp
14050 click left
14500 frame first.bmp
15000 click left
17000 click left
17500 frame second.bmp
18000 tap space
18500 frame hidden.bmp
19000 tap space
19500 frame shown.bmp
20000 tap return
23500 tap return
24000 frame third.bmp
24100 end
EOF
(cd "$work/ref" && "$build/quenvale-headless" t.txt >"$work/ref/out.txt" 2>&1) || fail "the headless driver failed"
for f in title name confirm typing first second hidden shown third; do
  convert "$work/ref/$f.bmp" -depth 8 "rgb:$work/ref/$f.rgb" || fail "cannot read the headless frame $f.bmp"
done

# compare MODE SHOT REF...: the window area (the name plate, the message
# window and its buttons) of a screenshot against headless frames, as raw
# 800 x 600 RGB.  Exit 0 when the mode's condition holds.
cat >"$work/compare.py" <<'PY'
import sys
W, H = 800, 600
def load(path):
    d = open(path, 'rb').read()
    if len(d) != W * H * 3:
        sys.exit(3)
    return d
def area():
    for y in range(352, 590):
        for x in range(16, 790):
            if y < 408 and x > 184:
                continue
            yield (y * W + x) * 3
def ink(d, at):  # the message text is white
    return d[at] >= 0xD8 and d[at + 1] >= 0xD8 and d[at + 2] >= 0xD8
def near(a, b, at):
    return all(abs(a[at + i] - b[at + i]) <= 24 for i in range(3))
def text_ink(d):  # white pixels on the message lines, left of the buttons
    return {(y * W + x) * 3 for y in range(425, 580) for x in range(32, 630) if ink(d, (y * W + x) * 3)}
mode, shot = sys.argv[1], load(sys.argv[2])
refs = [load(p) for p in sys.argv[3:]]
if mode == 'same':  # the window area shows what the reference shows (the blinking indicator aside), its text too
    cells = list(area())
    same = sum(1 for at in cells if near(shot, refs[0], at))
    a, b = text_ink(shot), text_ink(refs[0])
    print('%d of %d pixels match, %d of %d white pixels apart' % (same, len(cells), len(a ^ b), len(b)))
    sys.exit(0 if same >= 0.98 * len(cells) and len(a ^ b) <= 0.03 * max(len(a), len(b), 100) else 1)
if mode == 'typing':  # part of the first reference's text, no more, and none of it elsewhere
    typed, whole = text_ink(shot), text_ink(refs[0])
    print('%d text pixels typed of %d' % (len(typed), len(whole)))
    ok = len(typed) >= 40 and len(typed) <= 0.7 * len(whole) and len(typed & whole) >= 0.95 * len(typed)
    sys.exit(0 if ok else 1)
if mode == 'other':  # text is shown, and most of the first reference's message is gone
    shown, old = text_ink(shot), text_ink(refs[0])
    print('%d text pixels, %d of the last message\'s %d left' % (len(shown), len(shown & old), len(old)))
    ok = len(shown) >= 40 and len(shown & old) <= 0.6 * len(old)
    sys.exit(0 if ok else 1)
if mode == 'sametext':  # the same message text as the first reference (nothing more typed)
    a, b = text_ink(shot), text_ink(refs[0])
    print('%d and %d text pixels, %d apart' % (len(a), len(b), len(a ^ b)))
    sys.exit(0 if len(a) >= 200 and len(a ^ b) <= 0.02 * max(len(a), len(b)) else 1)
if mode == 'differs':  # most of the window area changed
    cells = list(area())
    same = sum(1 for at in cells if near(shot, refs[0], at))
    print('%d of %d pixels unchanged' % (same, len(cells)))
    sys.exit(0 if same < 0.5 * len(cells) else 1)
if mode == 'text':  # the reference itself shows a message
    n = len(text_ink(shot))
    print('%d text pixels' % n)
    sys.exit(0 if n >= 200 else 1)
sys.exit(2)
PY
# The headless run itself must have reached the message.
for f in first second third; do
  said=$(python3 "$work/compare.py" text "$work/ref/$f.rgb") && continue
  [ "$(convert "$work/ref/$f.bmp" -format '%[fx:maxima]' info: 2>/dev/null)" = 0 ] &&
    fail "the headless frame $f.bmp is all black: the new game never fades in"
  fail "the headless frame $f.bmp shows too little text for a whole message ($said)"
done

start_display
export SDL_AUDIODRIVER=dummy

mkdir -p "$work/run"
cp -r "$build/demo-data/." "$work/run/"
cp -r "$work/seed/SAVE" "$work/run/"
cd "$work/run"
launch_game "$game" "$work/game.log"
xdotool mousemove --window "$win" 790 590

ref_pixel() {  # frame x y -> #RRGGBB of a headless frame
  od -An -tx1 -j $((($3 * 800 + $2) * 3)) -N3 "$work/ref/$1.rgb" | awk '{printf "#%s%s%s\n", toupper($1), toupper($2), toupper($3)}'
}
pixel_at() {  # x y -> #RRGGBB of the client area
  import -window "$win" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | awk 'NR==2 {print $3}'
}
shoot() {  # name -> build/play_window_NAME.png and $work/NAME.rgb
  import -window "$win" "$build/play_window_$1.png" 2>/dev/null &&
    convert "$build/play_window_$1.png" -depth 8 "rgb:$work/$1.rgb" 2>/dev/null
}
# wait_frame NAME TENTHS x y [x y ...]: the listed pixels show the headless frame NAME's colours
wait_frame() {
  local name=$1 tenths=$2
  shift 2
  local args=()
  for _ in $(seq "$tenths"); do
    local ok=1
    args=("$@")
    while [ ${#args[@]} -ge 2 ]; do
      [ "$(pixel_at "${args[0]}" "${args[1]}")" = "$(ref_pixel "$name" "${args[0]}" "${args[1]}")" ] || { ok=0; break; }
      args=("${args[@]:2}")
    done
    [ $ok -eq 1 ] && return 0
    sleep 0.1
  done
  import -window "$win" "$build/play_window_failed.png" 2>/dev/null
  local black=""
  [ "$(convert "$build/play_window_failed.png" -format '%[fx:maxima]' info: 2>/dev/null)" = 0 ] &&
    black=" (the whole frame is black)"
  fail "the $name screen never showed$black (pixel ${args[0]}, ${args[1]}: $(pixel_at "${args[0]}" "${args[1]}"), not $(ref_pixel "$name" "${args[0]}" "${args[1]}"))"
}
# wait_shot NAME TENTHS MODE REF...: a screenshot NAME that passes compare MODE
wait_shot() {
  local name=$1 tenths=$2 mode=$3
  shift 3
  local refs=() r said=""
  for r in "$@"; do
    case $r in */*) refs+=("$r") ;; *) refs+=("$work/ref/$r.rgb") ;; esac
  done
  for _ in $(seq "$tenths"); do
    if shoot "$name"; then
      said=$(python3 "$work/compare.py" "$mode" "$work/$name.rgb" "${refs[@]}") && return 0
    fi
    sleep 0.1
  done
  fail "the $name window is not what it should be ($mode against $*: $said; see play_window_$name.png)"
}
click() {  # a bare tap, down and up at once, as a quick click gives
  xdotool click 1
}

# The title, new game, the name entry and its start button.
wait_frame title 100 50 50 400 140 700 500 100 550
xdotool mousemove --window "$win" 616 254
sleep 0.3
click
wait_frame name 100 50 300 400 200 700 560 300 170
xdotool mousemove --window "$win" 400 490
sleep 0.3
click
# The dialog warps the pointer onto No; Yes starts the game.
wait_frame confirm 100 300 420 400 450 200 550
xdotool mousemove --window "$win" 325 520
sleep 0.3
click
xdotool mousemove --window "$win" 300 200

# The first message, being typed, in the window under its plate: the plate
# and the window's frame and buttons as the headless driver drew them, the
# text part of what it will be.
wait_shot typing 200 typing first
wait_frame typing 30 100 380 20 500 660 430 700 480 700 560 400 585
kill -0 $game_pid 2>/dev/null || fail "the game stopped on its own"

# A click completes it: the whole message at once (well before typing would
# have got there), and nothing more is typed.
click
wait_shot first 5 same first
sleep 0.7
wait_shot first_later 1 sametext "$work/first.rgb"
# The next click ends it; the next message is typed, and a click completes it.
click
wait_shot next 100 other "$work/first.rgb"
click
wait_shot second 5 same second
sleep 0.7
wait_shot second_later 1 sametext "$work/second.rgb"

# Space hides the window and shows it again.
xdotool key space
wait_shot hidden 20 differs "$work/second.rgb"
wait_shot hidden 10 same hidden
xdotool key space
wait_shot shown 20 same "$work/second.rgb"
wait_shot shown 10 sametext "$work/second.rgb"

# Return ends it and completes the next one.
xdotool key Return
wait_shot next_key 100 other "$work/second.rgb"
xdotool key Return
wait_shot third 5 same third
sleep 0.7
wait_shot third_later 1 sametext "$work/third.rgb"

# The right button hides the window and shows it again.
xdotool click 3
wait_shot hidden_right 20 differs "$work/third.rgb"
xdotool click 3
wait_shot shown_right 20 same "$work/third.rgb"
kill -0 $game_pid 2>/dev/null || fail "the game stopped on its own"

kill -TERM $game_pid
for _ in $(seq 300); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $game_pid 2>/dev/null && fail "the game did not close"
wait $game_pid
rc=$?
game_pid=""
[ $rc -eq 0 ] || fail "the game exited with $rc"
echo "play window test: passed"
