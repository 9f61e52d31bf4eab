#!/usr/bin/env bash
# The program in a real window under Xvfb, driven by xdotool, must show exactly what the same
# input shows in a headless run (with the overlay's hint over the quiet title, and only there),
# and what its own Ctrl+F7 record shows when replayed headless; a script's wait idle must end in
# the window where it ends headless;
# closing it (a confirmed quit, or a quit request from the system) must end it with status 0,
# and a save asked for just before it closes must be written.
#
# usage: real_window_test.sh QUORLITH PNG_COMPARE ARTIFACT_DIR
# On a mismatch the window capture and the headless screenshot are kept in ARTIFACT_DIR.
set -euo pipefail

quorlith=$1
png_compare=$2
artifacts=$3

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"


capture() {
  import -window "$1" "png:$2" 2>/dev/null
}

headless() {
  local script=$1 out=$2
  local status=0
  (cd "$work" && "$quorlith" --headless --seed 7 --script "$script" --screenshot "$out" \
    >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || status=$?
  ((status == 0)) || fail "the headless run ended with status $status"
}

# Whether the program is well into its title (the hint's own test is below).
title_under_way() { capture "$1" "$work/window.png" && well_into_title "$work/window.png"; }

shows_headless() {
  capture "$1" "$work/window.png" && "$png_compare" "$work/window.png" "$work/headless.png" >/dev/null
}

# --- a display of our own ----------------------------------------------------------------
start_display 1024x768
# Keep the host pointer off the window so that the program's mouse stays where the headless run has it.
xdotool mousemove 1020 760

# --- headless: well into the title, and Esc then --------------------------------------------
printf 'wait 3s\n' >"$work/start.txt"
headless "$work/start.txt" "$work/start.png"
cat >"$work/script.txt" <<'EOF'
wait 3s
key Esc
wait 2s
EOF
headless "$work/script.txt" "$work/headless.png"

# --- the window: well into the title, Esc opens the quit prompt ---------------------------
start_program window --scale 1 --seed 7
window_id=$(find_window)
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
wait_until 30 title_under_way "$window_id" || fail "the title never got under way"
# After five quiet seconds the overlay says which key starts the program, in a box under the
# title's band (its light grey edge on row 48), over the window's picture only: Esc takes it away
# and the window then shows exactly the headless screen.
# Whether the window's pixel (X, Y) is the light grey of an overlay box's edge (yes or no).
box_edge_at() {
  capture "$1" "$work/window.png" || return 2
  [[ "$(convert "$work/window.png" -format "%[pixel:p{$2,$3}]" info:)" == "srgb(160,160,160)" ]]
}
hint_shown() { box_edge_at "$1" 320 48; }
wait_until 20 hint_shown "$window_id" || fail "no hint at the title after five quiet seconds"
# Ctrl+F1 shows the host keys in a box below the hint's, and again takes them away; the title
# runs on (the key never reaches the program).
keys_shown() { box_edge_at "$1" 320 100; }
keys_gone() {
  local status=0
  box_edge_at "$1" 320 100 || status=$?
  ((status == 1))
}
xdotool key --clearmodifiers ctrl+F1
wait_until 10 keys_shown "$window_id" || fail "Ctrl+F1 shows no host keys"
xdotool key --clearmodifiers ctrl+F1
wait_until 10 keys_gone "$window_id" || fail "a second Ctrl+F1 leaves the host keys showing"
wait_until 5 hint_shown "$window_id" || fail "the title's hint went with Ctrl+F1"
xdotool key --clearmodifiers Escape
if ! wait_until 20 shows_headless "$window_id"; then
  mkdir -p "$artifacts"
  cp "$work/window.png" "$artifacts/window-ACTUAL.png"
  cp "$work/headless.png" "$artifacts/headless.png"
  "$png_compare" "$work/window.png" "$work/headless.png" >&2 || true
  fail "the window differs from the headless screenshot (both kept in $artifacts)"
fi

# --- answering the quit prompt with yes ends the program with status 0 --------------------
xdotool key --clearmodifiers y
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "after a confirmed quit the program ended with status $status"

# --- Ctrl+F7 records the session; replayed headless it ends on the window's screen ------------
start_program record --scale 1 --capture-dir "$work/caps"
window_id=$(find_window)
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
sleep 3
# A rectangle drawn with the mouse, the ellipse tool by its key and one more press, raw from X.
xdotool mousemove --window "$window_id" 300 200
sleep 0.3
xdotool mousedown 1
sleep 0.2
xdotool mousemove --window "$window_id" 420 320
sleep 0.2
xdotool mouseup 1
sleep 0.3
xdotool key --clearmodifiers e
sleep 0.2
xdotool mousemove --window "$window_id" 200 260 mousedown 1
sleep 0.2
xdotool mousemove --window "$window_id" 260 300
sleep 0.1
xdotool mouseup 1
sleep 0.3
# The quit prompt hides the cursor, which the window draws over the screen and a screenshot lacks.
xdotool key --clearmodifiers Escape
sleep 1
xdotool key --clearmodifiers ctrl+F7
wait_until 10 compgen -G "$work/caps/quorlith-*-input.txt" >/dev/null || fail "Ctrl+F7 wrote no record into the capture directory"
record=$(compgen -G "$work/caps/quorlith-*-input.txt" | head -n 1)
# The title names the record once it has been written.
names_record() { [[ "$(xdotool getwindowname "$window_id")" == *"Input record $(basename "$record")"* ]]; }
wait_until 10 names_record || fail "the title does not name the record: $(xdotool getwindowname "$window_id")"
head -n 1 "$record" | grep -qE '^seed [0-9]+$' || fail "the record does not begin with its seed"
grep -q '^press left$' "$record" || fail "the record has no press of the left button"
(cd "$work" && "$quorlith" --headless --script "$record" --screenshot "$work/record-replay.png" \
  >"$work/program-replay-stdout.txt" 2>"$work/program-replay-stderr.txt") || fail "the replay of the record failed"
shows_replay() {
  capture "$window_id" "$work/record-window.png" && "$png_compare" "$work/record-window.png" "$work/record-replay.png" >/dev/null
}
if ! wait_until 20 shows_replay; then
  "$png_compare" "$work/record-window.png" "$work/record-replay.png" >&2 || true
  mkdir -p "$artifacts"
  cp "$work/record-window.png" "$artifacts/record-window-ACTUAL.png"
  cp "$work/record-replay.png" "$artifacts/record-replay.png"
  cp "$record" "$artifacts/record.txt"
  fail "the replayed record differs from the window (both kept in $artifacts)"
fi
xdotool key --clearmodifiers y
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "after the recorded session the program ended with status $status"
xdotool mousemove 1020 760

# --- Ctrl+S while typing text, the window closed right after: the file is there --------------
# The quit request comes before the program has taken the key, as on a loaded machine: both
# reach it while it is stopped.
start_program typing --scale 1 --seed 7 --save-dir "$work/saves"
window_id=$(find_window)
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
sleep 2
xdotool key --clearmodifiers r  # ends the title
sleep 1
xdotool mousemove --window "$window_id" 70 120 click 1  # the text tool
sleep 0.5
xdotool mousemove --window "$window_id" 200 150 click 1  # text entry from there
sleep 0.5
xdotool type --delay 50 abc
sleep 0.3
kill -STOP "$program_pid"
xdotool key --clearmodifiers ctrl+s
kill -TERM "$program_pid"
kill -CONT "$program_pid"
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "closed while typing, the program ended with status $status"
saved=$(compgen -G "$work/saves/quorlith-*.png" | head -n 1) || fail "the save in text entry was lost when the window closed"
grep -qxF "$saved" "$work/program-typing-stdout.txt" || fail "the save's full path is not on stdout"

# --- a script's wait idle ends in the window where it ends headless: the dialog whole ---------
idle_script() {
  printf 'wait 1s\nkey r\nwait idle\nkey Alt+F10\nwait idle\nscreenshot %s\n' "$1"
}
idle_script idle-window.png >"$work/idle-window.txt"
idle_script idle-headless.png >"$work/idle-headless.txt"
headless "$work/idle-headless.txt" "$work/idle-headless-end.png"
start_program idle --scale 1 --seed 7 --script "$work/idle-window.txt"
wait_until 30 test -s "$work/idle-window.png" || fail "the window's replay never got past its wait idle lines"
if ! "$png_compare" "$work/idle-window.png" "$work/idle-headless.png" >/dev/null; then
  mkdir -p "$artifacts"
  cp "$work/idle-window.png" "$artifacts/idle-window-ACTUAL.png"
  cp "$work/idle-headless.png" "$artifacts/idle-headless.png"
  fail "after wait idle the window's screen differs from the headless one (both kept in $artifacts)"
fi
kill -TERM "$program_pid"
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "after the replay with wait idle the program ended with status $status"

# --- a quit request from the system (as the window's close button sends) ends it with 0 ----
start_program close --scale 1 --seed 7
find_window >/dev/null
kill -TERM "$program_pid"
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "after a quit request the program ended with status $status"

echo "real window: same pixels as headless, its Ctrl+F7 record replays to its screen, wait idle ends as headless, clean exits"
