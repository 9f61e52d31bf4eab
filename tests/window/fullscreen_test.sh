#!/usr/bin/env bash
# Fullscreen and the window's size on a real X display (Xvfb, 1600x1200), with a window manager
# (openbox) or with none:
# - --scale 3 does not fit: the window is made at 2x and the program says so;
# - Alt+Enter makes the window cover the display with the picture letterboxed in its middle, and
#   a second Alt+Enter gives the window back its place and size, each time showing exactly what
#   the same input shows headless;
# - a click right after the switch, with no motion, lands where the cursor is (the host pointer
#   is brought to it), which the coordinate readout shows;
# - --fullscreen starts covering the display.
#
# usage: fullscreen_test.sh QUORLITH PNG_COMPARE ARTIFACT_DIR none|openbox
set -euo pipefail

quorlith=$1
png_compare=$2
artifacts=$3
manager=$4

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
program_pid=""

cleanup() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [[ -n "$wm_pid" ]] && kill -0 "$wm_pid" 2>/dev/null; then kill "$wm_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($manager): $*" >&2
  for f in "$work"/program-*.txt; do
    [[ -s "$f" ]] && { echo "--- $(basename "$f")" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

running() {
  local state
  state=$(awk '{print $3}' "/proc/$program_pid/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z ]]
}
ended() { ! running; }

start_program() {
  local tag=$1
  shift
  (cd "$work" && exec "$quorlith" "$@" >"$work/program-$tag-stdout.txt" 2>"$work/program-$tag-stderr.txt") &
  program_pid=$!
}

stop_program() {
  kill -TERM "$program_pid" 2>/dev/null || true
  wait_until 10 ended || fail "the program did not end after a quit request"
  wait "$program_pid" || true
  program_pid=""
}

find_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorlith$' 2>/dev/null | head -n 1) || true
  [[ -n "$id" ]] || fail "no window titled Quorlith appeared"
  echo "$id"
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
  wait_until 5 matches || fail "$what: the window is at $(geometry "$id"), expected $want"
}

# The window's picture, the letterbox "X Y W H" inside it cut out and brought down to 640x480,
# once two captures half a second apart agree.
capture_screen() {
  local id=$1 box=$2 out=$3
  local x y w h
  read -r x y w h <<<"$box"
  local previous="$work/capture-previous.png" current="$work/capture.png"
  import -window "$id" "png:$previous" 2>/dev/null || fail "could not capture the window"
  for _ in $(seq 1 20); do
    sleep 0.5
    import -window "$id" "png:$current" 2>/dev/null || fail "could not capture the window"
    if "$png_compare" "$previous" "$current" >/dev/null; then
      convert "$current" -crop "${w}x${h}+${x}+${y}" +repage -sample 640x480! "png24:$out"
      return 0
    fi
    mv "$current" "$previous"
  done
  fail "the window never became stable"
}

same_as_headless() {
  local got=$1 what=$2
  if ! "$png_compare" "$got" "$work/headless.png"; then
    mkdir -p "$artifacts"
    cp "$got" "$artifacts/$manager-$what-ACTUAL.png"
    cp "$work/headless.png" "$artifacts/$manager-headless.png"
    fail "$what: the window differs from the headless screenshot (both kept in $artifacts)"
  fi
}

# --- a display of our own, with or without a window manager ----------------------------------
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_until 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
export SDL_AUDIODRIVER=dummy
display_answers() { xprop -root >/dev/null 2>&1; }
wait_until 10 display_answers || fail "Xvfb does not answer on $DISPLAY"
if [[ $manager == openbox ]]; then
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  for _ in 1 2 3; do
    openbox --sm-disable >"$work/program-openbox.txt" 2>&1 &
    wm_pid=$!
    wait_until 10 wm_running && break
    kill "$wm_pid" 2>/dev/null || true
    wm_pid=""
  done
  [[ -n "$wm_pid" ]] || fail "openbox did not start"
fi
xdotool mousemove 1599 1199

# --- --scale 3 is 1920x1440: too big, so 2x with a message ------------------------------------
start_program window --scale 3 --seed 7
window_id=$(find_window)
expect_geometry "$window_id" "* * 1280 960" "--scale 3 on 1600x1200"
grep -q 'does not fit the display (1600x1200 usable); using --scale 2' "$work/program-window-stderr.txt" ||
  fail "no word about the scale that does not fit"
read -r win_x win_y _ _ <<<"$(geometry "$window_id")"
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"

# --- the pointer on screen pixel (400, 300), Alt+Enter, a click with no motion, Esc -----------
sleep 1
xdotool mousemove --window "$window_id" 801 601
sleep 0.5
xdotool key --clearmodifiers alt+Return
expect_geometry "$window_id" "0 0 1600 1200" "after Alt+Enter"
sleep 0.5
xdotool click 3
sleep 0.5
xdotool key --clearmodifiers Escape

cat >"$work/script.txt" <<'EOF'
wait 2s
move 400 300
wait 2s
click right
wait 1s
key Esc
wait 2s
EOF
headless_status=0
(cd "$work" && "$quorlith" --headless --seed 7 --script "$work/script.txt" --screenshot "$work/headless.png" \
  >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || headless_status=$?
((headless_status == 0)) || fail "the headless run ended with status $headless_status"

capture_screen "$window_id" "160 120 1280 960" "$work/fullscreen.png"
same_as_headless "$work/fullscreen.png" fullscreen

# --- a second Alt+Enter: back to the window's place and size ----------------------------------
xdotool key --clearmodifiers alt+Return
expect_geometry "$window_id" "$win_x $win_y 1280 960" "after the second Alt+Enter"
capture_screen "$window_id" "0 0 1280 960" "$work/windowed.png"
same_as_headless "$work/windowed.png" windowed
stop_program

# --- --fullscreen starts covering the display -------------------------------------------------
start_program start --fullscreen --seed 7
window_id=$(find_window)
expect_geometry "$window_id" "0 0 1600 1200" "--fullscreen"
stop_program

echo "fullscreen ($manager): the display covered and given back, same pixels as headless"
