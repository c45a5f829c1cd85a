#!/usr/bin/env bash
# Screenshots of every screen of the demo game in the real window under Xvfb
# with openbox, for a person to look at, framed and full screen: the logo
# (fading in, shown, fading out), the title with each button lit and a help
# balloon, name entry, every kind of yes/no dialog, the message window with
# and without a name plate and each of its buttons lit, choices of two to five
# options, the backlog, the system menu, the save and load lists (empty, full,
# automatic), the configuration's two pages with each control at its ends, the
# staff roll and the slideshow; then, on the progress of both endings (played
# by quenvale-headless), the extras: gallery grid and full view, sound room,
# scene and ending lists, a scene replay and an ending replay.
#
# Each tour is played twice: first by quenvale-headless in game time, which
# draws the frame every screenshot should show, then in the window, which
# waits at every step until it shows that frame (colours compared with some
# tolerance, so the scaled full-screen picture matches too) before it goes on.
# The pictures go to BUILD_DIR/screens/MODE/NN_name.png; the framed run also
# makes the contact sheet docs/screens.png.  A manual script, not a test:
# both modes take about a quarter of an hour.
# With "headless" only the headless run's frames are written (as
# BUILD_DIR/screens/headless/NN_name.png), without a display.
# usage: bench/walk_screenshots.sh BUILD_DIR [window|full|both|headless]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
modes=${2:-both}
[ "$modes" = both ] && modes="window full"
game=$build/quenvale
driver=$build/quenvale-headless
title="Quenvale ver1.03 "
work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid=""
trap 'kill $game_pid $wm_pid $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "walk screenshots: $*" >&2
  [ -n "${win:-}" ] && import -window "$win" "$build/screens/failed.png" 2>/dev/null
  exit 1
}
# shellcheck source=tests/xvfb_display.sh
. "$here/../tests/xvfb_display.sh"
[ -x "$game" ] && [ -x "$driver" ] && [ -d "$build/demo-data" ] || fail "build quenvale, quenvale-headless and demo-data first"
for tool in convert import montage xdotool python3; do command -v $tool >/dev/null 2>&1 || fail "$tool is missing"; done

# The tours, one step a line:
#   move X Y | wait MS        the pointer (game coordinates), a pause
#   click X Y | rclick | key NAME
#                             input; then the window waits until its screen has
#                             settled as the headless run's did, so no click
#                             lands in the middle of a transition in one run only
#   tap X Y                   a click that waits for nothing (into an animation)
#   shot NAME [X0 Y0 X1 Y1]   the screen as the headless frame shows it (compared over the box), kept
#   sync NAME [box]           the same, not kept
#   snap NAME                 kept as it is now (an animation the two runs cannot share)
#   fade NAME LO HI           kept once the screen's corner is between LO and HI bright
#                             (a fade of the logo, which lasts frames, not milliseconds)
#   advance N                 N clicks into the message window
expand() { awk '$1 == "advance" { for (i = 0; i < $2; i++) print "click 300 560"; next } { print }'; }
# Logo and title, the configuration (leaving the text speed at its top, so
# that no message is caught half typed), a new game: name entry, the message
# window, menus and saves, then the story to both of ending A's last choices
# (extra clicks in the window do nothing while a choice waits).
story_tour() {
  expand <<'EOF'
wait 250
fade logo_fading_in 60 200
wait 1500
fade logo 0 30
wait 2100
fade logo_fading_out 60 200
move 790 590
wait 3500
shot title
move 616 254
shot title_start_lit
move 616 310
shot title_load_lit
move 616 367
shot title_config_lit
move 616 425
shot title_extras_lit
move 616 483
shot title_quit_lit
click 616 367
move 600 585
shot config_volume
click 480 74
click 672 124
click 672 174
click 657 268
move 600 585
shot config_volume_ends
click 113 208
move 600 585
shot config_environment
click 354 156
click 674 292
move 647 356
shot config_environment_ends_all_lit
click 647 356
click 645 468
click 645 523
move 600 585
shot config_environment_other_options
click 562 523
click 562 468
click 539 356
click 514 292
click 674 156
move 420 76
wait 1700
shot config_help_balloon
click 113 144
click 573 268
click 576 74
click 576 124
rclick
wait 1500
sync title_again
move 616 254
wait 1700
shot title_help_balloon
click 616 254
wait 1500
shot name_entry
move 540 300
wait 1700
shot name_entry_help_balloon
move 400 435
shot name_entry_reset_lit
move 400 490
shot name_entry_start_lit
click 400 490
shot dialog_start
move 325 520
shot dialog_start_yes_lit
click 325 520
wait 3000
shot message_without_name_plate
advance 1
wait 500
advance 1
wait 2500
advance 1
wait 2500
shot message_with_name_plate
move 664 445
shot message_log_lit
move 710 445
shot message_auto_lit
move 754 445
shot message_skip_lit
move 708 488
shot message_system_lit
move 708 522
shot message_quick_save_lit
move 708 556
shot message_quick_load_lit
wait 1700
shot message_help_balloon
move 300 560
key pageup
shot backlog
move 276 147
shot backlog_voice_lit
rclick
click 708 488
shot system_menu
move 400 200
shot system_menu_save_lit
move 400 440
shot system_menu_quit_lit
click 400 200
move 600 585
shot save_list_empty
click 500 80
shot dialog_save
click 325 337
click 500 189
click 325 337
click 500 298
click 325 337
click 500 407
click 325 337
click 500 516
click 325 337
move 600 585
shot save_list_full
move 105 207
wait 1700
shot save_list_help_balloon
rclick
click 708 488
click 400 248
move 600 585
shot load_list
click 500 189
shot dialog_load
click 477 337
click 105 335
move 600 585
shot automatic_list_empty
rclick
advance 13
move 400 100
shot choice_of_two
move 400 231
shot choice_of_two_lit
click 400 231
move 300 560
wait 1500
advance 12
move 400 60
shot choice_of_three
move 400 131
shot choice_of_three_lit
click 400 131
move 300 560
wait 1500
advance 4
tap 300 560
wait 3000
shot staff_roll 0 90 800 530
wait 8000
advance 3
move 400 40
shot choice_of_four
move 400 111
shot choice_of_four_lit
click 708 488
shot system_menu_over_a_choice
rclick
move 400 20
wait 1000
shot choice_after_a_menu
click 400 231
move 300 560
wait 1500
shot the_story_rests
click 708 488
click 400 248
click 105 335
move 600 585
shot automatic_list
click 500 80
shot dialog_load_automatic
click 325 337
wait 2000
move 400 100
sync loaded_first_choice
click 400 171
move 300 560
wait 1500
advance 12
move 400 60
sync storm_again
click 400 131
move 300 560
wait 1500
advance 4
tap 300 560
wait 11000
advance 3
move 400 20
shot choice_of_five
move 400 131
shot choice_of_five_lit
tap 400 131
wait 2500
snap slideshow_1
wait 3000
snap slideshow_2
wait 6000
snap slideshow_3
EOF
}

# The extras on the progress of both endings (the text speed at its top
# first): gallery, sound room, both replay lists and a replay of each, the
# open flowers, the load list from the title and the last two dialogs.
extras_tour() {
  expand <<'EOF'
move 790 590
wait 7000
sync title
click 616 367
click 113 208
click 674 156
rclick
wait 1500
sync title_again
click 616 425
move 790 590
wait 1000
shot gallery
move 324 120
wait 1700
shot gallery_tile_lit_help_balloon
click 448 120
wait 1000
shot gallery_full_view
click 448 120
wait 1000
shot gallery_full_view_next
click 448 120
wait 1500
move 790 590
sync gallery_again
click 495 45
move 790 590
shot gallery_second_page
click 115 203
move 790 590
shot sound_room
move 350 111
shot sound_room_track_lit
click 350 144
move 790 590
shot sound_room_playing
move 574 536
wait 1700
shot sound_room_stop_lit_help_balloon
click 574 536
click 115 262
move 790 590
shot scene_list
move 324 120
shot scene_list_tile_lit
click 115 321
move 790 590
shot ending_list
move 502 190
shot ending_list_card_lit
click 115 262
tap 324 120
wait 700
snap scene_replay_fading_in
wait 2500
shot scene_replay
advance 5
wait 2500
move 790 590
sync back_to_the_scene_list
click 115 321
click 502 190
wait 3000
shot ending_replay
advance 1
tap 300 560
wait 3000
shot ending_replay_staff_roll 0 90 800 530
wait 6000
move 790 590
sync back_to_the_ending_list
click 115 380
wait 1000
click 616 367
move 790 590
wait 500
shot config_flowers_open
move 100 450
wait 1700
shot config_flowers_help_balloon
rclick
wait 1500
click 616 310
move 790 590
shot load_list_from_the_title
move 105 148
shot load_list_resume_covered
click 105 335
move 790 590
shot automatic_list_full
rclick
shot dialog_title
click 325 337
wait 2500
move 616 483
click 616 483
shot dialog_quit
EOF
}

# The headless driver's frames of a tour, in game time, into DIR/ref: after
# every input, the screen once every transition it set off has ended (the
# longest of the demo's take under three seconds).
reference_frames() {  # dir tour-function
  mkdir -p "$1/ref"
  "$2" | python3 -c '
import sys
t = 0
steps = 0
out = []
for line in sys.stdin:
    w = line.split()
    if not w: continue
    if w[0] == "move": out.append("%d move %s %s" % (t, w[1], w[2])); t += 300
    elif w[0] in ("click", "tap"):
        out.append("%d move %s %s" % (t, w[1], w[2])); out.append("%d click left" % (t + 100)); t += 3000
    elif w[0] == "rclick": out.append("%d click right" % t); t += 3000
    elif w[0] == "key": out.append("%d tap %s" % (t, w[1])); t += 3000
    elif w[0] == "wait": t += int(w[1])
    elif w[0] in ("shot", "sync", "snap", "fade"): out.append("%d frame %s.bmp" % (t, w[1])); t += 250
    if w[0] in ("click", "rclick", "key"):
        steps += 1
        out.append("%d frame settled_%d.bmp" % (t - 250, steps))
out.append("%d end" % (t + 100))
print("\n".join(out))' >"$1/ref/t.txt"
  (cd "$1/run" && "$driver" "$1/ref/t.txt" >"$1/ref/out.txt" 2>&1) || fail "the headless driver failed on the tour"
  for f in $(grep -o 'frame [^ ]*' "$1/ref/t.txt" | cut -d' ' -f2); do
    [ -f "$1/run/$f" ] || fail "the headless run drew no $f"
    mv "$1/run/$f" "$1/ref/"
  done
}

# The window's picture of the game as an 800 x 600 frame (scaled back from
# full screen), in $work/shot.rgb.
grab() {
  import -window "$win" -depth 8 "$work/grab.png" 2>/dev/null || return 1
  convert "$work/grab.png" -crop "${gw}x${gh}+${ox}+${oy}" +repage -resize '800x600!' -depth 8 "rgb:$work/shot.rgb"
}

# Whether the window shows FRAME: the points of a 10-pixel grid (over the box,
# if given) where FRAME differs from the frame before it, within a tolerance
# and a couple of pixels, 85 % of them at least.
matches() {  # frame previous [x0 y0 x1 y1]
  python3 - "$work/shot.rgb" "$@" <<'PY'
import sys
shot = open(sys.argv[1], 'rb').read()
ref = open(sys.argv[2], 'rb').read()
prev = open(sys.argv[3], 'rb').read() if sys.argv[3] != '-' else None
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8]) if len(sys.argv) > 7 else (0, 0, 800, 600)
def rp(f, x, y):
    at = 54 + (599 - y) * 2400 + x * 3
    return (f[at + 2], f[at + 1], f[at])
total = same = 0
for y in range(y0 + 5, y1, 10):
    for x in range(x0 + 5, x1, 10):
        r = rp(ref, x, y)
        if prev is not None and rp(prev, x, y) == r:
            continue
        total += 1
        # Near the point: full screen scales the frame and lands the pointer
        # (so a balloon) a pixel off.
        same += any(max(abs(shot[((y + dy) * 800 + x + dx) * 3 + k] - r[k]) for k in range(3)) <= 40
                    for dy in (0, -2, 2) for dx in (0, -2, 2) if 0 <= y + dy < 600 and 0 <= x + dx < 800)
# A screen that differs from the one before it in only a few points (the
# pointer moved) cannot be told apart: it counts as shown.
sys.exit(0 if total < 12 or same >= 0.85 * total else 1)
PY
}

# The game's place in its window: the 800 x 600 frame, scaled and centred.
measure() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local s
  s=$(python3 -c "print(min($WIDTH / 800, $HEIGHT / 600))")
  gw=$(python3 -c "print(round(800 * $s))") gh=$(python3 -c "print(round(600 * $s))")
  ox=$(( (WIDTH - gw) / 2 )) oy=$(( (HEIGHT - gh) / 2 ))
  scale=$s
}
point() { python3 -c "print(round($ox + $1 * $scale), round($oy + $2 * $scale))"; }
# The game pauses while its window is inactive: input goes to it active.
active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && return
  echo "walk screenshots: the window was inactive; activated again" >&2
  xdotool windowactivate "$win" 2>/dev/null
  sleep 0.3
}
pointer() { active; read -r px py < <(point "$1" "$2"); xdotool mousemove --window "$win" "$px" "$py"; }
press() {  # button held over a few frames: the game reads it once a frame
  xdotool mousedown "$1"; sleep 0.15; xdotool mouseup "$1"
}

# Plays a tour in the window: the game on a copy of DIR/run's set.
window_tour() {  # mode dir tour-function out-dir
  local mode=$1 dir=$2 tour=$3 out=$4 prev=- n settled=0
  mkdir -p "$dir/window"
  cp -r "$dir/set/." "$dir/window/"
  cd "$dir/window" || fail "no run directory"
  if [ "$mode" = full ]; then
    # The game starts in full screen, logo and all: its settings say so (the
    # headless driver switches the mode and writes them).
    printf '0 move 790 590\n300 tap f2\n800 close\n' >"$dir/full.txt"
    "$driver" "$dir/full.txt" >/dev/null 2>&1 || fail "the headless driver could not switch to full screen"
  fi
  launch_game "$game" "$dir/game.log"
  xdotool windowactivate "$win" 2>/dev/null
  local measured=""
  n=$(ls "$out" | wc -l)
  # wait_for NAME [box]: up to 20 s for the window to show the headless frame.
  wait_for() {
    local frame=$1 ok=""
    shift
    for _ in $(seq 80); do
      grab && matches "$dir/ref/$frame.bmp" "$prev" "$@" && { ok=1; break; }
      sleep 0.25
    done
    [ -n "$ok" ] || fail "$mode: the window never showed the screen '$frame' of the headless run"
    prev=$dir/ref/$frame.bmp
  }
  # settle: after an input, up to 30 s for the screen the headless run
  # settled on.  An input the game let pass (it came while a transition still
  # ran, which a loaded machine draws slower) is given again while the window
  # still shows the screen from before it.
  settle() {
    local frame=$dir/ref/settled_$settled.bmp tries
    for tries in $(seq 120); do
      grab || continue
      matches "$frame" "$prev" && { prev=$frame; return; }
      if [ $((tries % 8)) -eq 0 ] && [ "$prev" != - ] && matches "$prev" "$frame"; then
        echo "walk screenshots: $mode: step $settled let pass; given again" >&2
        input
      fi
      sleep 0.25
    done
    fail "$mode: the window never showed the screen 'settled_$settled' of the headless run"
  }
  input() {
    case $step in
      click|tap) pointer "$a" "$b"; sleep 0.25; press 1 ;;
      rclick) active; press 3 ;;
      key) active; xdotool key "$( [ "$a" = pageup ] && echo Prior || echo "$a")" ;;
    esac
  }
  while read -r step a b c d; do
    if [ -z "$measured" ] && [ "$step" != fade ] && [ "$step" != wait ]; then
      # The window's size once it has settled (a full-screen one grows first).
      local was=""
      for _ in $(seq 20); do
        measure
        [ "$gw x $gh" = "$was" ] && break
        was="$gw x $gh"
        sleep 0.1
      done
      measured=1
    fi
    case $step in
      move) pointer "$a" "$b"; sleep 0.3 ;;
      click|tap|rclick|key) input ;;
      wait) [ -n "$measured" ] && sleep "$(python3 -c "print($a / 1000)")" ;;  # the logo's fades pace themselves
      snap)
        n=$((n + 1))
        import -window "$win" "$out/$(printf %02d $n)_$a.png" ;;
      fade)
        # The corner's brightness, read fast (the logo's fades are short).
        for _ in $(seq 300); do
          import -window "$win" -crop 1x1+20+20 +repage -depth 8 txt:- 2>/dev/null |
            sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
            awk -v lo="$b" -v hi="$c" '{ v = ($1 + $2 + $3) / 3; ok = v >= lo && v <= hi } END { exit !ok }' && break
          sleep 0.02
        done
        n=$((n + 1))
        import -window "$win" "$out/$(printf %02d $n)_$a.png" ;;
      shot|sync)
        wait_for "$a" $b $c $d
        if [ "$step" = shot ]; then
          n=$((n + 1))
          cp "$work/grab.png" "$out/$(printf %02d $n)_$a.png"
        fi ;;
    esac
    case $step in click|rclick|key) settled=$((settled + 1)); sleep 0.3; settle ;; esac
  done < <("$tour")
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
  cd "$work" || true
}

# DIR/set: the demo set with an empty SAVE, or with the progress of both
# endings (ending B, then ending A, played by the headless driver).
prepare() {  # dir progress(0|1)
  mkdir -p "$1/set"
  cp -r "$build/demo-data/." "$1/set/"
  rm -rf "$1/set/SAVE" && mkdir -p "$1/set/SAVE"
  if [ "$2" = 1 ]; then
    for walk in ending_b ending_a_stay; do
      (cd "$1/set" && "$driver" "$here/../tests/walk/$walk.txt" >/dev/null 2>&1) || fail "the $walk walk failed"
    done
    rm -f "$1"/set/*.bmp
  fi
  mkdir -p "$1/run"
  cp -r "$1/set/." "$1/run/"
}

prepare "$work/story" 0
reference_frames "$work/story" story_tour
prepare "$work/extras" 1
reference_frames "$work/extras" extras_tour
if [ "$modes" = headless ]; then
  out=$build/screens/headless
  rm -rf "$out" && mkdir -p "$out"
  n=0
  for part in story extras; do
    for name in $("${part}_tour" | awk '$1 == "shot" || $1 == "snap" || $1 == "fade" {print $2}'); do
      n=$((n + 1))
      convert "$work/$part/ref/$name.bmp" "$out/$(printf %02d $n)_$name.png"
    done
  done
  echo "$out: $n frames"
  exit 0
fi
start_display
export SDL_AUDIODRIVER=dummy
for mode in $modes; do
  out=$build/screens/$mode
  rm -rf "$out" && mkdir -p "$out"
  for part in story extras; do
    rm -rf "$work/$part/window"
    window_tour "$mode" "$work/$part" "${part}_tour" "$out"
  done
  echo "$out: $(ls "$out" | wc -l) screenshots"
done

# The contact sheet of the main screens, framed.
if [ -d "$build/screens/window" ]; then
  sheet=()
  for name in title name_entry message_with_name_plate choice_of_five_lit backlog system_menu save_list_full \
      config_volume config_environment gallery sound_room ending_list; do
    f=$(ls "$build/screens/window/"*"_$name.png" 2>/dev/null | head -n1)
    [ -n "$f" ] && sheet+=("$f")
  done
  montage "${sheet[@]}" -tile 4x -geometry 240x180+3+3 -background '#20243a' "$work/sheet.png" &&
    convert "$work/sheet.png" -dither None -colors 128 -define png:compression-level=9 "$here/../docs/screens.png" &&
    echo "docs/screens.png"
fi
