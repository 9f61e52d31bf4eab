#!/usr/bin/env bash
# Fullscreen and the window's size on a real X display (Xvfb, 1600x1200), with a window manager
# (openbox) or with none:
# - --scale 3 does not fit: the window is made at 2x and the program says so;
# - Alt+Enter makes the window cover the display with the picture letterboxed in its middle, and
#   a second Alt+Enter gives the window back its place and size, each time showing exactly what
#   the same input shows headless;
# - a click right after the switch, with no motion, lands where the cursor is, and the host
#   pointer has been brought to it: a motion of one screen pixel moves the cursor by one, which
#   the coordinate readout shows; under openbox the window manager answers the switch late;
# - Ctrl+S, in fullscreen and in the window, shows its message in the overlay over the picture: a
#   capture of the window has it, the program's own screenshot (Ctrl+F5) and the saved file do not;
# - --fullscreen starts covering the display (here with whole multiples: --scaling integer);
# - by default (whole multiples would leave 36% of it black) the picture fills the display at
#   2.5x with square pixels: the middle of every screen pixel shows exactly its colour, and the
#   pointer maps through the same scale.
#
# usage: fullscreen_test.sh QUORLITH PNG_COMPARE ARTIFACT_DIR none|openbox
set -euo pipefail

quorlith=$1
png_compare=$2
artifacts=$3
manager=$4

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"
fail_label=$manager

stop_program() {
  kill -TERM "$program_pid" 2>/dev/null || true
  wait_until 10 ended || fail "the program did not end after a quit request"
  wait "$program_pid" || true
  program_pid=""
}

# "X Y W H" of the window's drawable area on the display.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Waits until the window has the geometry given ("X Y W H"; "* * W H" for any place).
expect_geometry() {
  local id=$1 want=$2 what=$3
  matches() {
    local got
    got=$(geometry "$id")
    # shellcheck disable=SC2053
    [[ $got == $want ]]
  }
  wait_until 20 matches || fail "$what: the window is at $(geometry "$id"), expected $want"
}

# The window's picture, the letterbox "X Y W H" inside it cut out and brought down to 640x480.
capture_screen() {
  local id=$1 box=$2 out=$3
  local x y w h
  read -r x y w h <<<"$box"
  import -window "$id" "png:$work/capture.png" 2>/dev/null || return 1
  convert "$work/capture.png" -crop "${w}x${h}+${x}+${y}" +repage -sample 640x480! "png24:$out"
}

# Whether the window's screen (letterbox "X Y W H") is the headless screenshot given.
shows() {
  local id=$1 box=$2 expected=$3
  capture_screen "$id" "$box" "$work/screen.png" || return 1
  "$png_compare" "$work/screen.png" "$expected" >/dev/null
}

# Whether the program is well into its title (the mouse was set up before the workspace was drawn).
title_under_way() { capture_screen "$1" "$2" "$work/screen.png" && well_into_title "$work/screen.png"; }

# Waits until the window shows what the headless run showed; keeps both pictures when it never does.
same_as_headless() {
  local id=$1 box=$2 what=$3
  wait_until 20 shows "$id" "$box" "$work/headless.png" && return 0
  mkdir -p "$artifacts"
  cp "$work/screen.png" "$artifacts/$manager-$what-ACTUAL.png"
  cp "$work/headless.png" "$artifacts/$manager-headless.png"
  "$png_compare" "$work/screen.png" "$work/headless.png" >&2 || true
  fail "$what: the window differs from the headless screenshot (both kept in $artifacts)"
}

# Whether rows FROM..FROM+COUNT-1 of two 640x480 pictures are the same.
same_rows() {
  local a=$1 b=$2 from=$3 count=$4
  convert "$a" -crop "640x$count+0+$from" +repage "png24:$work/rows-a.png"
  convert "$b" -crop "640x$count+0+$from" +repage "png24:$work/rows-b.png"
  "$png_compare" "$work/rows-a.png" "$work/rows-b.png" >/dev/null
}

# Whether the window (letterbox "X Y W H") shows the program's screenshot SHOT with the overlay's
# messages over it: the same pixels above their box and in the colour bar below it, the box's
# last rows darkened. (The cursor is above row 320.)
overlay_over() {
  local id=$1 box=$2 shot=$3
  capture_screen "$id" "$box" "$work/screen.png" || return 1
  same_rows "$work/screen.png" "$shot" 320 40 && same_rows "$work/screen.png" "$shot" 436 44 &&
    ! same_rows "$work/screen.png" "$shot" 420 16
}

# Whether the window no longer shows the quit prompt as the headless run left it.
prompt_gone() {
  local id=$1 box=$2
  capture_screen "$id" "$box" "$work/screen.png" || return 1
  ! "$png_compare" "$work/screen.png" "$work/headless.png" >/dev/null
}

# At the quit prompt: N, then Ctrl+S and Ctrl+F5 in the main loop; the window shows the overlay
# over what the program's screenshot and saved file show, and Esc brings the prompt back.
save_shows_overlay() {
  local id=$1 box=$2 what=$3
  rm -rf "$work/saves" "$work/caps"
  xdotool key --clearmodifiers n
  # The host keys act the moment they arrive, so they wait until the program has taken the N
  # and the prompt is gone; otherwise the screenshot could still show the prompt.
  wait_until 10 prompt_gone "$id" "$box" || fail "$what: N did not close the quit prompt"
  xdotool key --clearmodifiers ctrl+s
  xdotool key --clearmodifiers ctrl+F5
  wait_until 10 compgen -G "$work/caps/quorlith-*-screenshot.png" >/dev/null || fail "$what: Ctrl+F5 wrote no screenshot"
  wait_until 10 compgen -G "$work/saves/quorlith-*.png" >/dev/null || fail "$what: Ctrl+S saved nothing"
  local shot saved
  shot=$(compgen -G "$work/caps/quorlith-*-screenshot.png" | head -n 1)
  saved=$(compgen -G "$work/saves/quorlith-*.png" | head -n 1)
  if ! wait_until 10 overlay_over "$id" "$box" "$shot"; then
    mkdir -p "$artifacts"
    cp "$work/screen.png" "$artifacts/$manager-$what-overlay-ACTUAL.png"
    cp "$shot" "$artifacts/$manager-$what-screenshot.png"
    fail "$what: the window shows no overlay over the program's screenshot (both kept in $artifacts)"
  fi
  # The saved drawing is the drawing area's inside as the screenshot has it, with no overlay.
  convert "$shot" -crop 525x394+107+46 +repage "png24:$work/shot-area.png"
  "$png_compare" "$saved" "$work/shot-area.png" >/dev/null || fail "$what: the saved drawing is not the screen's"
  xdotool key --clearmodifiers Escape
}

headless() {
  local script=$1 out=$2
  local status=0
  (cd "$work" && "$quorlith" --headless --seed 7 --script "$script" --screenshot "$out" \
    >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || status=$?
  ((status == 0)) || fail "the headless run ended with status $status"
}

# --- a display of our own, with or without a window manager ----------------------------------
start_display 1600x1200
if [[ $manager == openbox ]]; then
  start_openbox
fi
xdotool mousemove 1599 1199

# What the program shows well into its title, and what the input below shows. (The click does
# nothing while the title runs; what counts is where the cursor is when Esc ends the title.)
printf 'wait 3s\n' >"$work/start.txt"
headless "$work/start.txt" "$work/start.png"
cat >"$work/script.txt" <<'EOF'
wait 3s
move 400 300
wait 1s
click right
wait 500ms
move 401 300
wait 500ms
key Esc
wait 2s
EOF
headless "$work/script.txt" "$work/headless.png"

# --- --scale 3 is 1920x1440: too big, so 2x with a message ------------------------------------
start_program window --scale 3 --scaling integer --seed 7 --save-dir saves --capture-dir caps
window_id=$(find_window)
expect_geometry "$window_id" "* * 1280 960" "--scale 3 on 1600x1200"
grep -q 'does not fit the display (1600x1200 usable); using --scale 2' "$work/program-window-stderr.txt" ||
  fail "no word about the scale that does not fit"
read -r win_x win_y _ _ <<<"$(geometry "$window_id")"
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"

# --- the pointer on screen pixel (400, 300), Alt+Enter, a click with no motion, one pixel ------
# right, Esc (events reach the program in the order sent).
wait_until 30 title_under_way "$window_id" "0 0 1280 960" || fail "the title never got under way"
xdotool mousemove --window "$window_id" 801 601
if [[ $manager == openbox ]]; then
  # A window manager slow to answer, as under load: it goes on 1.5 s after the switch.
  kill -STOP "$wm_pid"
  xdotool key --clearmodifiers alt+Return
  sleep 1.5
  kill -CONT "$wm_pid"
else
  xdotool key --clearmodifiers alt+Return
fi
expect_geometry "$window_id" "0 0 1600 1200" "after Alt+Enter"
xdotool click 3
xdotool mousemove_relative 2 0
xdotool key --clearmodifiers Escape
same_as_headless "$window_id" "160 120 1280 960" fullscreen
save_shows_overlay "$window_id" "160 120 1280 960" fullscreen

# --- a second Alt+Enter: back to the window's place and size ----------------------------------
xdotool key --clearmodifiers alt+Return
expect_geometry "$window_id" "$win_x $win_y 1280 960" "after the second Alt+Enter"
same_as_headless "$window_id" "0 0 1280 960" windowed
save_shows_overlay "$window_id" "0 0 1280 960" windowed
same_as_headless "$window_id" "0 0 1280 960" "prompt again"
stop_program

# --- --fullscreen starts covering the display -------------------------------------------------
start_program start --fullscreen --seed 7
window_id=$(find_window)
expect_geometry "$window_id" "0 0 1600 1200" "--fullscreen"
stop_program

# --- the default scaling fills the display sharp, and the pointer follows it -----------------
# The same input as above at 2.5x: the pointer on screen pixel (400, 300) is on window pixel
# (1001, 751); two window pixels right are screen pixel 401.
start_program sharp --fullscreen --seed 7
window_id=$(find_window)
expect_geometry "$window_id" "0 0 1600 1200" "--fullscreen, sharp"
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
wait_until 30 title_under_way "$window_id" "0 0 1600 1200" || fail "sharp: the title never got under way"
xdotool mousemove --window "$window_id" 1001 751
xdotool click 3
xdotool mousemove_relative 2 0
xdotool key --clearmodifiers Escape
same_as_headless "$window_id" "0 0 1600 1200" sharp
stop_program

echo "fullscreen ($manager): the display covered and given back, same pixels as headless"
