#!/usr/bin/env bash
# From the logo to name entry in the real window under Xvfb with a window
# manager, on the demo data set: the logo, then the title (a screenshot of
# each in the build directory; their pixels are the ones quenvale-headless
# draws), the title music heard through SDL's disk audio driver, a click on
# the new-game button, the name entry, "あい" typed through SDL's text input
# (no input method runs here) and an ASCII "a" that adds nothing; closing
# writes the names into SAVE/sys.dat.
set -u
game=$1
build=$2
title="Quenvale ver1.03 "
work=$(mktemp -d)
wm_pid=""
game_pid=""
trap 'kill $xvfb_pid $game_pid $wm_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "title window test: $*"; [ -f "$work/game.log" ] && tail -5 "$work/game.log"; exit 1; }
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/xvfb_display.sh"

[ -d "$build/demo-data" ] || fail "the build made no demo data set"
command -v import >/dev/null 2>&1 || fail "imagemagick's import is missing"
command -v python3 >/dev/null 2>&1 || fail "python3 is missing"

# The frames the headless driver draws at these moments are what the window
# must show: the title, then the name entry after a click on new game.
mkdir -p "$work/ref"
cp -r "$build/demo-data/." "$work/ref/"
mkdir -p "$work/ref/SAVE"
printf '0 move 790 590\n7000 frame title.bmp\n7100 move 616 254\n7200 click left\n9500 frame name.bmp\n9600 end\n' \
  >"$work/ref/t.txt"
(cd "$work/ref" && "$build/quenvale-headless" t.txt >"$work/ref/out.txt" 2>&1) || fail "the headless driver failed"
ref_pixel() {  # file x y -> #RRGGBB of a written frame
  python3 - "$1" "$2" "$3" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
x, y = int(sys.argv[2]), int(sys.argv[3])
at = 54 + (599 - y) * 2400 + x * 3
print('#%02X%02X%02X' % (d[at + 2], d[at + 1], d[at]))
PY
}

start_display
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/audio.raw"

mkdir -p "$work/run"
cp -r "$build/demo-data/." "$work/run/"
mkdir -p "$work/run/SAVE"
rm -f "$work/run/SAVE/sys.dat"
cd "$work/run"
launch_game "$game" "$work/game.log"
xdotool mousemove --window "$win" 790 590

pixel_at() {  # x y -> #RRGGBB of the client area
  import -window "$win" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | awk 'NR==2 {print $3}'
}
# wait_for NAME TENTHS x y colour [x y colour ...]: every listed pixel shows its colour
wait_for() {
  local name=$1 tenths=$2
  shift 2
  for _ in $(seq "$tenths"); do
    local ok=1 args=("$@")
    while [ ${#args[@]} -ge 3 ]; do
      [ "$(pixel_at "${args[0]}" "${args[1]}")" = "${args[2]}" ] || { ok=0; break; }
      args=("${args[@]:3}")
    done
    [ $ok -eq 1 ] && return 0
    sleep 0.1
  done
  import -window "$win" "$build/title_window_failed.png" 2>/dev/null
  fail "the $name never showed (pixel ${args[0]}, ${args[1]}: $(pixel_at "${args[0]}" "${args[1]}"), not ${args[2]})"
}

# The logo: its dark ground, once the fade from white is over.
wait_for logo 60 50 50 "#0C0E18" 700 500 "#0C0E18"
import -window "$win" "$build/title_window_logo.png"

# The title, as the headless driver drew it.
r=$work/ref/title.bmp
wait_for title 100 50 50 "$(ref_pixel "$r" 50 50)" 400 140 "$(ref_pixel "$r" 400 140)" \
  700 500 "$(ref_pixel "$r" 700 500)" 100 550 "$(ref_pixel "$r" 100 550)"
import -window "$win" "$build/title_window_title.png"

# The title music: once the narrator's call is over, what the disk driver
# writes is not silence.
sleep 3
start=$(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0)
sleep 1.5
python3 - "$work/audio.raw" "$start" <<'PY' || fail "the title music is silent (the disk driver wrote only zeros)"
import sys, struct
d = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]
d = d[:len(d) // 2 * 2]
peak = max((abs(v) for (v,) in struct.iter_unpack('<h', d)), default=0)
sys.exit(0 if len(d) > 44100 and peak > 200 else 1)
PY

# New game: the name entry, as the headless driver drew it.
xdotool mousemove --window "$win" 616 254
# The pointer is on the button before it goes down (a loaded machine may
# run the game's frames late), and the press is held over a few frames.
sleep 1
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
r=$work/ref/name.bmp
wait_for "name entry" 100 50 300 "$(ref_pixel "$r" 50 300)" 400 200 "$(ref_pixel "$r" 400 200)" \
  700 560 "$(ref_pixel "$r" 700 560)" 300 170 "$(ref_pixel "$r" 300 170)"
import -window "$win" "$build/title_window_name.png"

# Two characters through SDL's text input, then an ASCII one the field refuses.
xdotool type --delay 200 "あい"
sleep 0.5
xdotool type --delay 200 "a"
sleep 0.5
kill -0 $game_pid 2>/dev/null || fail "the game stopped on its own"

kill -TERM $game_pid
for _ in $(seq 300); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $game_pid 2>/dev/null && fail "the game did not close"
wait $game_pid
rc=$?
game_pid=""
[ $rc -eq 0 ] || fail "the game exited with $rc"
names=$(od -An -tx1 -j48 -N9 SAVE/sys.dat 2>/dev/null | tr -s ' ' | sed 's/^ //')
[ "$names" = "90 af 8b 7b 82 a0 82 a2 00" ] || fail "sys.dat holds '$names' at 0x030, not 90 af 8b 7b 82 a0 82 a2 00"
echo "title window test: passed"
