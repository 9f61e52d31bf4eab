# Shared by the real-window tests (sourced, after `quorlith` is set): a scratch directory, the
# program started and found on a display of our own, polling, and failing with the program's
# output. Everything started here is ended on exit.
# shellcheck shell=bash

work=$(mktemp -d)
# The window keeps its drawing in the state directory: a scratch one, never the user's.
export XDG_STATE_HOME="$work/state"
xvfb_pid=""
wm_pid=""
program_pid=""
fail_label=""  # said after FAIL, e.g. the window manager under test

cleanup() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [[ -n "$wm_pid" ]] && kill -0 "$wm_pid" 2>/dev/null; then kill "$wm_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL${fail_label:+ ($fail_label)}: $*" >&2
  for f in "$work"/program-*.txt; do
    [[ -s "$f" ]] && { echo "--- $(basename "$f")" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

# Polls a command until it succeeds or the seconds run out.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Whether the program still runs (an ended one stays a zombie until it is waited for).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$program_pid/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z ]]
}
ended() { ! running; }

# start_program TAG ARGS...: the program in the background, its output in $work/program-TAG-*.txt.
start_program() {
  local tag=$1
  shift
  (cd "$work" && exec "$quorlith" "$@" >"$work/program-$tag-stdout.txt" 2>"$work/program-$tag-stderr.txt") &
  program_pid=$!
}

# Finds the program's mapped window; prints its id. A search again and again: one xdotool search
# ends at the first window that goes away under it, as windows do while the program sets up its own.
# The title may name a message after the program's name (under a window manager the window has
# the focus at once, and says that it takes the keyboard). Only the window of the program started
# last counts: a loaded X server may still show the window of one that has just ended.
find_window() {
  local id="" by_pid=()
  [[ -n "$program_pid" ]] && by_pid=(--pid "$program_pid")
  found() {
    id=$(xdotool search --onlyvisible "${by_pid[@]}" --name '^Quorlith( - |$)' 2>/dev/null | head -n 1) || true
    [[ -n "$id" ]]
  }
  wait_until 20 found || fail "no window titled Quorlith appeared"
  echo "$id"
}

# start_display WxH: an Xvfb display of that size as $DISPLAY, answering, with the dummy audio
# device (the sound path runs without a sound card). -noreset: a server left without clients
# resets, and a client connecting meanwhile fails.
start_display() {
  Xvfb -noreset -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_until 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  export SDL_AUDIODRIVER=dummy
  display_answers() { xprop -root >/dev/null 2>&1; }
  wait_until 10 display_answers || fail "Xvfb does not answer on $DISPLAY"
}

# Waits for the program to end; answers its exit status, or fails after the seconds given.
wait_for_exit() {
  local seconds=$1
  wait_until "$seconds" ended || fail "the program did not end within ${seconds}s"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  return "$status"
}

# start_openbox: openbox on $DISPLAY, answering, as $wm_pid (three tries: it may lose a race
# with the display under load).
start_openbox() {
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  for _ in 1 2 3; do
    openbox --sm-disable >"$work/program-openbox.txt" 2>&1 &
    wm_pid=$!
    wait_until 10 wm_running && return 0
    kill "$wm_pid" 2>/dev/null || true
    wm_pid=""
  done
  fail "openbox did not start"
}

# well_into_title PICTURE: whether a 640x480 picture of the window's screen shows the program
# well into its title, as $work/start.png shows it headless (after `wait 3s`): the workspace
# drawn, and the title's travelling copy gone past the right edge, where a key that ended the
# title sooner would leave a different trail (a loaded machine gets there later than the
# seconds say). The title walks the palette, so only whether a pixel is lit counts. The rows
# under the title's band are left out: after five quiet seconds the overlay's hint covers them.
# Needs $png_compare.
well_into_title() {
  local area
  for area in 640x340+0+100 7x45+633+0; do
    convert "$1" -crop "$area" +repage -fill white +opaque black "png24:$work/got-area.png"
    convert "$work/start.png" -crop "$area" +repage -fill white +opaque black "png24:$work/want-area.png"
    "$png_compare" "$work/got-area.png" "$work/want-area.png" >/dev/null || return 1
  done
}
