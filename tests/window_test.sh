#!/usr/bin/env bash
# The real window under Xvfb: one window titled "Quenvale ver1.03 " with an
# 800 x 600 client area runs its frame loop; a second copy shows its message
# box and exits with -1 while the first keeps running, and quenvale-headless
# in the same folder is refused too (the game holds SAVE/); SIGTERM closes
# the window as the close button does, writing SAVE/sys.dat, and so does
# SIGHUP (the terminal that started the game closed).  On the demo data
# set the game's pointer follows the mouse.  Under a window manager, a bare
# tap of F2 switches the screen mode, and taps of a key and a button reach the
# input records through the real backend.
set -u
game=$1
build=$2
title="Quenvale ver1.03 "
work=$(mktemp -d)
wm_pid=""
trap 'kill $xvfb_pid $game_pid $wm_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "window test: $*"; exit 1; }

# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb
export SDL_AUDIODRIVER=dummy
# A window manager, as a player has: it focuses new windows (keys sent to no
# window in particular go to the focused one) and carries out full screen.
if command -v openbox >/dev/null 2>&1; then start_wm; fi

# Prefer the demo data set when the build made one.
if [ -d "$build/demo-data" ]; then cp -r "$build/demo-data/." "$work/"; fi
# The logo and title pictures stay out, so the screen is black around the
# pointer (tests/title_window_test.sh looks at them).
rm -f "$work/PICTURE/TITLE/tai.vrk"
mkdir -p "$work/SAVE"
rm -f "$work/SAVE/sys.dat"
cd "$work"

"$game" >"$work/game.log" 2>&1 &
game_pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled '$title'"
geom=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geom" = "800x600" ] || fail "client area is $geom, not 800x600"
count=$(xdotool search --name "^$title\$" 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || fail "$count windows with the title"
sleep 1
kill -0 $game_pid 2>/dev/null || fail "the game stopped on its own"
# Pixels of the shown frame (import leaves the X pointer out of its shot).
pixel_at() {  # x y -> #RRGGBB of the client area
  import -window "$win" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | awk 'NR==2 {print $3}'
}
# The game's own pointer: the arrow of the common sheet, its tip on the mouse.
pointer="#FFFAEB"
if command -v import >/dev/null 2>&1 || fail "imagemagick's import is missing"; then
  # With the mouse parked at (100, 100) the frame is black (no logo or title
  # picture) except for the pointer.
  xdotool mousemove --window "$win" 100 100
  sleep 0.5
  pixel=$(pixel_at 400 300)
  [ "$pixel" = "#000000" ] || fail "pixel (400, 300) shows ${pixel:-nothing}, not the frame's black"
  if [ -d "$build/demo-data" ]; then
    pixel=$(pixel_at 102 106)
    [ "$pixel" = "$pointer" ] || fail "pixel (102, 106) shows ${pixel:-nothing}, not the pointer at the mouse"
    xdotool mousemove --window "$win" 600 450
    sleep 0.5
    pixel=$(pixel_at 602 456)
    [ "$pixel" = "$pointer" ] || fail "pixel (602, 456) shows ${pixel:-nothing}: the pointer did not follow the mouse"
    pixel=$(pixel_at 102 106)
    [ "$pixel" != "$pointer" ] || fail "the pointer stayed behind at (102, 106)"
  fi
fi

# Taps: F2 sent as a bare key, down and up at once, switches to full screen
# and back; the same through the real backend for a click, into the records.
if command -v openbox >/dev/null 2>&1; then
  client_size() { xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
  wait_size() {  # size -> 0 once the client area has it
    for _ in $(seq 50); do [ "$(client_size)" = "$1" ] && return 0; sleep 0.1; done
    return 1
  }
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key F2
  wait_size 1024x768 || fail "a tap of F2 left the client area at $(client_size), not full screen"
  xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "full screen is not the window's state"
  xdotool key F2
  wait_size 800x600 || fail "a second tap of F2 left the client area at $(client_size), not framed"
  QV_TEST_XVFB=1 "$build/platform_sdl_input_test" >"$work/taps.log" 2>&1 ||
    { cat "$work/taps.log"; fail "taps sent to a real window were not read as presses"; }
  xdotool windowactivate --sync "$win" 2>/dev/null
fi

# A second copy: its message box appears, OK closes it, it exits with -1.
"$game" >"$work/second.log" 2>&1 &
second_pid=$!
box=""
for _ in $(seq 300); do
  # The message box carries the title too (xdotool's search misses it).
  for w in $(xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) {print $1}'); do
    [ $((w)) -ne $((win)) ] && box=$w
  done
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "the second copy showed no message box"
sleep 0.3
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key --window "$box" Return 2>/dev/null
for _ in $(seq 50); do kill -0 $second_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $second_pid 2>/dev/null; then
  # Some message boxes take no key without a window manager: click its button.
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
  for _ in $(seq 50); do kill -0 $second_pid 2>/dev/null || break; sleep 0.1; done
fi
kill -0 $second_pid 2>/dev/null && fail "the second copy did not exit"
wait $second_pid
rc=$?
[ $rc -eq 255 ] || fail "the second copy exited with $rc, not -1"
kill -0 $game_pid 2>/dev/null || fail "the first copy stopped"
# A copy on no display at all, in the same folder: kept out by the hold on SAVE/.
echo "0 end" >"$work/end.txt"
"$build/quenvale-headless" "$work/end.txt" >"$work/headless.log" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "quenvale-headless in the game's folder exited with $rc, not 1"
grep -q "SAVE is in use" "$work/headless.log" || fail "quenvale-headless did not say why: $(cat "$work/headless.log")"
kill -0 $game_pid 2>/dev/null || fail "the first copy stopped"

# A signal closes the window as the close button does: exit 0, settings written.
close_by() {  # signal
  kill -"$1" $game_pid
  for _ in $(seq 300); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $game_pid 2>/dev/null && fail "the game did not close on SIG$1"
  wait $game_pid
  rc=$?
  [ $rc -eq 0 ] || fail "the game exited with $rc on SIG$1"
  size=$(stat -c %s "$work/SAVE/sys.dat" 2>/dev/null || echo 0)
  [ "$size" -eq 7552 ] || fail "after SIG$1 SAVE/sys.dat is $size bytes, not 7552"
}
close_by TERM
# A hang-up closes the same way (by default it would end the process unsaved).
rm -f SAVE/sys.dat
"$game" >"$work/hangup.log" 2>&1 &
game_pid=$!
for _ in $(seq 300); do xdotool search --name "^$title\$" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
close_by HUP
# Pacing under a window manager: framed, started in full screen ("SAVE/sys.dat"
# of zeros: screen mode 0) and F2 into full screen.  The game prints each
# measuring period's logic and drawn frame counts with QUENVALE_FRAME_RATES;
# the logic keeps within a few frames of what is drawn, and a game started in
# full screen draws at the display's 60 Hz.
pacing_run() {  # mode -> fails on a bad rate
  local mode=$1 pid
  rm -f SAVE/sys.dat
  [ "$mode" = full ] && head -c 7552 /dev/zero >SAVE/sys.dat
  QUENVALE_FRAME_RATES=1 "$game" >/dev/null 2>"$work/rates.log" &
  pid=$!
  # Past the logo's white fades: they cover the pointer.
  sleep 5
  local w
  w=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$w" ] || fail "$mode: no window"
  if [ "$mode" = f2 ]; then
    xdotool mousemove --window "$w" 100 100
    sleep 0.5
    import -window "$w" "$work/framed-before.png" 2>/dev/null
    xdotool keydown F2; sleep 0.2; xdotool keyup F2
    sleep 1
  fi
  if [ "$mode" != framed ]; then
    [ "$(xwininfo -id "$w" | awk '/Width:/{print $2}')" = 1024 ] ||
      fail "$mode: the window does not fill the 1024 x 768 screen"
    # The scaled frame shows the game's pointer (its inside keeps its colour).
    import -window root "$work/full.png" 2>/dev/null
    [ "$(convert "$work/full.png" -fill black +opaque "$pointer" -format '%[fx:maxima>0]' info: 2>/dev/null)" = 1 ] ||
      fail "$mode: the full-screen picture shows no pointer"
    if [ "$mode" = full ]; then
      # Screen (128, 128) is the game's (100, 100) at 1.28 times; the pointer
      # follows the mouse there and leaves the old place black.
      pointer_near() {  # x y -> 1 when the pointer's colour is in the 40 x 40 box
        import -window root -crop "40x40+$1+$2" +repage "$work/box.png" 2>/dev/null
        convert "$work/box.png" -fill black +opaque "$pointer" -format '%[fx:maxima>0]' info: 2>/dev/null
      }
      xdotool mousemove 128 128; sleep 0.5
      [ "$(pointer_near 128 128)" = 1 ] || fail "full: no pointer at the mouse (128, 128)"
      xdotool mousemove 768 576; sleep 0.5
      [ "$(pointer_near 768 576)" = 1 ] || fail "full: the pointer did not follow the mouse to (768, 576)"
      [ "$(pointer_near 128 128)" = 0 ] || fail "full: the pointer stayed behind at (128, 128)"
    fi
  fi
  sleep 3
  kill -0 $pid 2>/dev/null || fail "$mode: the game stopped on its own"
  cp "$work/rates.log" "$work/rates-kept.log"
  if [ "$mode" = f2 ]; then
    # Back to the window: every pixel as before the switch.
    xdotool keydown F2; sleep 0.2; xdotool keyup F2
    sleep 1
    # The mouse back on the same client point (the switch may move the pointer).
    xdotool mousemove --window "$w" 100 100
    sleep 0.5
    import -window "$w" "$work/framed-after.png" 2>/dev/null
    local differ
    differ=$(compare -metric AE "$work/framed-before.png" "$work/framed-after.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "f2: $differ pixels differ after full screen and back"
  fi
  kill -TERM $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid
  local rates
  rates=$(grep '^frame rates: ' "$work/rates-kept.log" | tail -n 3 | head -n 2 | awk '{print $4, $6}')
  [ "$(echo "$rates" | wc -w)" -eq 4 ] || fail "$mode: no frame rates printed"
  while read -r logic drawn; do
    [ $((logic - drawn)) -le 3 ] && [ $((drawn - logic)) -le 3 ] ||
      fail "$mode: $logic logic frames a second against $drawn drawn"
    case $mode in
      full) [ "$logic" -ge 57 ] && [ "$logic" -le 63 ] || fail "full: $logic logic frames a second at 60 Hz" ;;
      *) [ "$logic" -ge 30 ] && [ "$logic" -le 41 ] || fail "$mode: $logic logic frames a second, not timer-paced" ;;
    esac
  done <<<"$rates"
}
if command -v openbox >/dev/null 2>&1; then
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
  for mode in framed full f2; do pacing_run $mode; done
  kill $wm_pid 2>/dev/null
fi
echo "window test: passed"
