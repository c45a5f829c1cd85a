# Sourced by the real-window checks: an X server of their own (1024 x 768, on
# a display number it picks itself) with openbox managing it, so that full
# screen and focus behave as on a desktop.  Needs $work and a fail function;
# sets DISPLAY, xvfb_pid and wm_pid for the caller's clean-up (and, with
# launch_game, game_pid).

# The X server alone, its output in LOG (default $work/xvfb.log).  May be
# called again once the last one is gone.
start_xvfb() {
  local log=${1:-$work/xvfb.log} display=""
  : >"$work/displayfd"
  exec 3<> "$work/displayfd"
  # -noreset: an X server resets when its last client goes, and a client
  # connecting meanwhile (the game's start probes the display) is refused.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    display=$(head -n1 "$work/displayfd" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
  done
  exec 3>&-
  [ -n "$display" ] || fail "Xvfb did not start"
  export DISPLAY=:$display
}

# openbox on that server, once it has taken the screen.
start_wm() {
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}

start_display() {
  start_xvfb
  command -v openbox >/dev/null 2>&1 || fail "openbox is missing"
  start_wm
}

# The game started in the current directory, its output in LOG, and its
# window found by the title ($title).  The single-instance claim is an
# abstract socket, one a network namespace: the game gets its own when it can,
# so one running elsewhere does not turn it away.  Sets game_pid and win.
launch_game() {  # game log
  local isolate=()
  if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi
  "${isolate[@]}" "$1" >"$2" 2>&1 &
  game_pid=$!
  win=""
  for _ in $(seq 300); do
    win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window titled '$title'"
}

# held_click X Y: a click in the window $win with the button held over a few
# frames (the game reads it once a frame).
held_click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
