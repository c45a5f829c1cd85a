#!/usr/bin/env bash
# The real game as a player runs it, measured under Xvfb with a window manager
# and SDL's dummy audio driver, on the demo data set.  Run by hand:
#
#   bench/game_under_xvfb.sh [GAME] [DEMO_DATA_DIR] [RUNS]
#
# (defaults: build/quenvale, build/demo-data, 3).  Prints the median of the
# runs for: launch to a mapped window, launch to the first frame on screen,
# CPU over 10 s idle on the title, CPU over 10 s with the pointer moving
# every frame, context switches a second (all threads, while idle), peak
# resident memory (VmHWM) on the title, thread count, CPU over 10 s in play
# on the first message (reached through the title, the name entry with its
# default names and the confirmation, as a player does; "n/a" when the screen
# there shows nothing but black, so no message is waiting), and after a
# minute of play, at the message over the town with both characters (the
# scene bench/walk_screenshots.sh shoots, ten messages on), the peak resident
# memory and CPU over 10 s.
set -u
game=$(readlink -f "${1:-build/quenvale}")
data=$(readlink -f "${2:-build/demo-data}")
runs=${3:-3}
title="Quenvale ver1.03 "
hz=$(getconf CLK_TCK)
[ -x "$game" ] || { echo "no game at $game"; exit 1; }
[ -d "$data" ] || { echo "no demo data at $data"; exit 1; }

now() { date +%s.%N; }
fail() { echo "game_under_xvfb: $*" >&2; exit 1; }
# shellcheck source=tests/xvfb_display.sh
. "$(dirname "$0")/../tests/xvfb_display.sh"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {  # summed over every thread of the process
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {s += $2} END {print s}'
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

click() { held_click "$@"; }

one_run() {  # -> "mapped first idle moving switches hwm threads message playhwm scene"
  local work wm pid t0 t_map="" t_first="" win=""
  work=$(mktemp -d)
  start_xvfb
  export SDL_AUDIODRIVER=dummy
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  cp -r "$data/." "$work/"
  mkdir -p "$work/SAVE"
  cd "$work" || exit 1
  t0=$(now)
  QUENVALE_FRAME_RATES=1 "$game" >/dev/null 2>"$work/err.log" &
  pid=$!
  for _ in $(seq 2000); do
    if [ -z "$t_map" ]; then
      win=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
      [ -n "$win" ] && t_map=$(now)
    fi
    if [ -z "$t_first" ] && grep -q '^first frame on screen' "$work/err.log" 2>/dev/null; then t_first=$(now); fi
    [ -n "$t_map" ] && [ -n "$t_first" ] && break
    # A game that does not report its first frame: give up on it after 3 s.
    [ -n "$t_map" ] && awk -v a="$t_map" -v b="$(now)" 'BEGIN {exit !(b - a > 3)}' && break
  done
  # The logo runs its course; then the title waits for the player.
  sleep 8
  local c0 s0 c1 s1 c2
  xdotool mousemove --window "$win" 400 300
  sleep 1
  c0=$(cpu_ticks $pid)
  s0=$(switches $pid)
  sleep 10
  c1=$(cpu_ticks $pid)
  s1=$(switches $pid)
  # The pointer moves every 1/60 s for 10 s, in one xdotool process.
  local args=() i
  for i in $(seq 0 599); do
    args+=(mousemove --window "$win" $((100 + (i * 7) % 600)) $((100 + (i * 3) % 400)) sleep 0.0166)
  done
  local m0 m1
  m0=$(now)
  xdotool "${args[@]}" 2>/dev/null
  c2=$(cpu_ticks $pid)
  m1=$(now)
  local hwm threads
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  threads=$(awk '/Threads/ {print $2}' /proc/$pid/status)
  # New game, the default names, Yes; then the first message types itself
  # out and waits for its click with the indicator blinking.
  local message=n/a c3 c4 bright playhwm=n/a scene=n/a c5 c6 play0
  click 616 254
  play0=$(now)
  sleep 2
  click 400 490
  sleep 1.5
  click 325 521
  sleep 8
  bright=$(import -window "$win" -colorspace gray -format '%[fx:maxima]' info: 2>/dev/null)
  if awk -v b="${bright:-0}" 'BEGIN {exit !(b > 0.05)}'; then
    c3=$(cpu_ticks $pid)
    sleep 10
    c4=$(cpu_ticks $pid)
    message=$(awk -v a="$c3" -v b="$c4" -v hz="$hz" 'BEGIN {printf "%.2f", (b - a) * 100 / hz / 10}')
    # Ten messages on, each typed out before the next click; then at least a
    # minute of play since the title, and the message waits for its click.
    for _ in $(seq 10); do
      click 300 560
      sleep 4.5
    done
    while awk -v a="$play0" -v b="$(now)" 'BEGIN {exit !(b - a < 60)}'; do sleep 1; done
    sleep 2
    c5=$(cpu_ticks $pid)
    sleep 10
    c6=$(cpu_ticks $pid)
    scene=$(awk -v a="$c5" -v b="$c6" -v hz="$hz" 'BEGIN {printf "%.2f", (b - a) * 100 / hz / 10}')
    playhwm=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' /proc/$pid/status)
  fi
  kill -TERM $pid
  wait $pid 2>/dev/null
  kill $wm $xvfb_pid 2>/dev/null
  wait $wm $xvfb_pid 2>/dev/null
  cd / && rm -rf "$work"
  awk -v t0="$t0" -v tm="${t_map:-0}" -v tf="${t_first:-0}" -v c0="$c0" -v c1="$c1" -v c2="$c2" \
      -v s0="$s0" -v s1="$s1" -v m0="$m0" -v m1="$m1" -v hz="$hz" -v hwm="$hwm" -v th="$threads" -v msg="$message" \
      -v phwm="$playhwm" -v scene="$scene" 'BEGIN {
    printf "%.3f %s %.2f %.2f %.0f %.1f %d %s %s %s\n", tm - t0, (tf > 0 ? sprintf("%.3f", tf - t0) : "n/a"),
      (c1 - c0) * 100 / hz / 10, (c2 - c1) * 100 / hz / (m1 - m0), (s1 - s0) / 10, hwm / 1024, th, msg, phwm, scene }'
}

results=()
for r in $(seq "$runs"); do
  line=$(one_run)
  echo "run $r: $line" >&2
  results+=("$line")
done
col() { printf '%s\n' "${results[@]}" | awk -v c="$1" '{print $c}' | median; }
echo "game: $game"
echo "launch to mapped window:        $(col 1) s"
echo "launch to first frame shown:    $(col 2) s"
echo "CPU idle on the title (10 s):   $(col 3) % of a core"
echo "CPU with the pointer moving:    $(col 4) % of a core"
echo "context switches a second:      $(col 5) (idle)"
echo "peak resident memory (VmHWM):   $(col 6) MiB (on the title)"
echo "threads:                        $(col 7)"
msgs=$(printf '%s\n' "${results[@]}" | awk '$8 != "n/a" {print $8}')
if [ -n "$msgs" ]; then
  echo "CPU idle on a message (10 s):   $(printf '%s\n' "$msgs" | median) % of a core ($(printf '%s\n' "$msgs" | wc -l) of $runs runs)"
else
  echo "CPU idle on a message (10 s):   n/a (the play screen stayed black in every run)"
fi
plays=$(printf '%s\n' "${results[@]}" | awk '$9 != "n/a" {print $9, $10}')
if [ -n "$plays" ]; then
  echo "peak resident memory in play:   $(printf '%s\n' "$plays" | awk '{print $1}' | median) MiB (a minute, two characters and a message)"
  echo "CPU idle on that message:       $(printf '%s\n' "$plays" | awk '{print $2}' | median) % of a core"
else
  echo "peak resident memory in play:   n/a (no message was reached)"
fi
