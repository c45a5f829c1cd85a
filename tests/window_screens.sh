# Shared by the menu and extras window tests (sourced, not run): an Xvfb
# display with openbox, the game on a copy of the demo data set under SDL's
# disk audio driver, and screens recognised against the frames
# quenvale-headless draws for the same steps.
# The sourcing script sets: game, build, name (for messages and screenshots).
title="Quenvale ver1.03 "
build=$(cd "$build" && pwd)
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
trap 'kill $xvfb_pid $game_pid $wm_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "$name window test: $*"
  [ -n "${win:-}" ] && import -window "$win" "$build/${name}_window_failed.png" 2>/dev/null
  [ -f "$work/game.log" ] && tail -5 "$work/game.log"
  exit 1
}
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/xvfb_display.sh"

[ -d "$build/demo-data" ] || fail "the build made no demo data set"
command -v import >/dev/null 2>&1 || fail "imagemagick's import is missing"
command -v python3 >/dev/null 2>&1 || fail "python3 is missing"
command -v openbox >/dev/null 2>&1 || fail "openbox is missing"

# make_refs TIMELINE: the headless driver's frames of the same steps, in $work/ref.
make_refs() {
  mkdir -p "$work/ref"
  cp -r "$build/demo-data/." "$work/ref/"
  rm -rf "$work/ref/SAVE"
  mkdir -p "$work/ref/SAVE"
  printf '%s' "$1" >"$work/ref/t.txt"
  (cd "$work/ref" && "$build/quenvale-headless" t.txt >"$work/ref/out.txt" 2>&1) || fail "the headless driver failed"
}

# Compares the window's client area with a written frame over a box (default
# the whole frame): prints the share of the box's sampled points (a 10-pixel
# grid, 2 pixels in a box) that agree, and exits 0 when at least MIN of them do.  Only points
# where the frame differs from OTHER (if given) count, so a test never passes
# on what two screens share.
#   compare_shot SHOT.rgb FRAME.bmp MIN [OTHER.bmp|- [x0 y0 x1 y1]]
compare_shot() {
  python3 - "$@" <<'PY'
import sys
shot = open(sys.argv[1], 'rb').read()
ref = open(sys.argv[2], 'rb').read()
need = float(sys.argv[3])
other = open(sys.argv[4], 'rb').read() if len(sys.argv) > 4 and sys.argv[4] != '-' else None
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9]) if len(sys.argv) > 8 else (0, 0, 800, 600)
step = 2 if len(sys.argv) > 8 else 10
if len(shot) != 800 * 600 * 3 or len(ref) != 54 + 800 * 600 * 3:
    print('0.0 (bad sizes)'); sys.exit(1)
def rp(f, x, y):
    at = 54 + (599 - y) * 2400 + x * 3
    return (f[at + 2], f[at + 1], f[at])
total = same = 0
for y in range(y0, y1, step):
    for x in range(x0, x1, step):
        r = rp(ref, x, y)
        if other is not None and rp(other, x, y) == r:
            continue
        total += 1
        at = (y * 800 + x) * 3
        same += tuple(shot[at:at + 3]) == r
share = same / total if total else 0.0
print('%.3f of %d' % (share, total))
sys.exit(0 if total >= 20 and share >= need else 1)
PY
}

# The frames differ enough for the window to tell them apart (a check of the
# references themselves): distinct A.bmp B.bmp [x0 y0 x1 y1]
distinct() {
  python3 - "$@" <<'PY' || fail "the headless frames $(basename "$1") and $(basename "$2") look alike"
import sys
a = open(sys.argv[1], 'rb').read(); b = open(sys.argv[2], 'rb').read()
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7]) if len(sys.argv) > 6 else (0, 0, 800, 600)
step = 2 if len(sys.argv) > 6 else 10
n = sum(1 for y in range(y0, y1, step) for x in range(x0, x1, step)
        if a[54 + (599 - y) * 2400 + x * 3:][:3] != b[54 + (599 - y) * 2400 + x * 3:][:3])
sys.exit(0 if n >= 20 else 1)
PY
}

shot() { import -window "$win" -depth 8 "rgb:$work/shot.rgb" 2>/dev/null; }

# wait_screen WHAT FRAME [OTHER [box]]: up to 15 s for the window to show the
# screen of FRAME (90 % of the sampled points where it differs from OTHER).
wait_screen() {
  local what=$1 frame=$2 other=${3:--}
  shift 3 2>/dev/null || shift $#
  local got=""
  for _ in $(seq 60); do
    shot
    got=$(compare_shot "$work/shot.rgb" "$work/ref/$frame" 0.9 "$( [ "$other" = - ] && echo - || echo "$work/ref/$other")" "$@") && return 0
    sleep 0.25
  done
  fail "the $what never showed (agreement with the headless frame: $got)"
}

start_game() {
  start_display
  export SDL_AUDIODRIVER=disk
  export SDL_DISKAUDIOFILE="$work/audio.raw"
  mkdir -p "$work/run"
  cp -r "$build/demo-data/." "$work/run/"
  rm -rf "$work/run/SAVE"
  mkdir -p "$work/run/SAVE"
  cd "$work/run" || fail "no run directory"
  launch_game "$game" "$work/game.log"
  xdotool mousemove --window "$win" 790 590
}

# Button held over a few frames: the game reads the buttons once a frame.
click_at() {  # x y [button]
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.3
  xdotool mousedown "${3:-1}"
  sleep 0.15
  xdotool mouseup "${3:-1}"
}
right_click() { click_at "$1" "$2" 3; }

# heard SECONDS: what the disk driver writes over that long is not silence
# (exit 0), or is (exit 1).
heard() {
  local start
  start=$(stat -c %s "$work/audio.raw" 2>/dev/null || echo 0)
  sleep "$1"
  python3 - "$work/audio.raw" "$start" <<'PY'
import sys, struct
d = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]
d = d[:len(d) // 2 * 2]
peak = max((abs(v) for (v,) in struct.iter_unpack('<h', d)), default=0)
sys.exit(0 if len(d) > 44100 and peak > 200 else 1)
PY
}

stop_game() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game stopped on its own"
  kill -TERM "$game_pid"
  for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not close"
  wait "$game_pid"
  local rc=$?
  game_pid=""
  [ $rc -eq 0 ] || fail "the game exited with $rc"
}
