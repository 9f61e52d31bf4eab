#!/usr/bin/env bash
# The making's replay in a real window under Xvfb: `quorlith --replay FILE.png` plays it; End goes
# to its end, where the drawing area shows the saved picture exactly; Home goes back to the start;
# Esc closes it with status 0; and it writes nothing: no autosave, no save, the file as it was.
#
# usage: replay_window_test.sh QUORLITH PNG_COMPARE
set -euo pipefail

quorlith=$1
png_compare=$2

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"

# The drawing area's inside, in the window at 1x: what a save keeps.
inside=525x394+107+46

start_display 1024x768
xdotool mousemove 1020 760  # the host pointer off the window

# A drawing saved headless; the cursor is left over the tool column, outside the drawing area.
cat >"$work/script.txt" <<'SCRIPT'
wait 1s
key r
wait 300ms
click left 500 458
wait 100ms
move 200 150
press left
wait 50ms
move 300 220
wait 50ms
move 420 330
wait 50ms
release left
wait 300ms
key e
wait 100ms
move 250 300
press left
wait 50ms
move 380 400
wait 50ms
release left
wait 300ms
move 50 460
wait 300ms
key Ctrl+s
wait 500ms
SCRIPT
(cd "$work" && "$quorlith" --headless --seed 3 --script script.txt --save-dir saves \
  >"$work/program-save-stdout.txt" 2>"$work/program-save-stderr.txt") || fail "the headless run failed"
file=$(ls "$work"/saves/*.png)
cp "$file" "$work/before.png"
convert "$file" "png24:$work/want.png"

find_replay_window() {
  local id=""
  found() {
    id=$(xdotool search --onlyvisible --name '^Quorlith - replay of ' 2>/dev/null | head -n 1) || true
    [[ -n "$id" ]]
  }
  wait_until 20 found || fail "no replay window appeared"
  echo "$id"
}

shows_saved_picture() {
  import -window "$window_id" "png:$work/window.png" 2>/dev/null || return 1
  convert "$work/window.png" -crop "$inside" +repage "png24:$work/got.png"
  "$png_compare" "$work/got.png" "$work/want.png" >/dev/null
}
shows_something_else() { ! shows_saved_picture; }

start_program replay --replay "$file" --scale 1
find_replay_window >/dev/null
# SDL may put a window of its own in place of the first it maps: the one that stays.
sleep 1
window_id=$(find_replay_window)
xdotool key --window "$window_id" End
if ! wait_until 20 shows_saved_picture; then
  "$png_compare" "$work/got.png" "$work/want.png" >&2 || true
  fail "the end of the replay is not the saved picture"
fi
xdotool key --window "$window_id" Home
wait_until 20 shows_something_else || fail "Home did not go back to the start"
# The window closes on the press: sending the release finds it gone.
xdotool keydown --window "$window_id" Escape
status=0
wait_for_exit 10 || status=$?
((status == 0)) || fail "the replay ended with status $status"

[[ ! -e "$work/state/quorlith" ]] || fail "the replay wrote into the state directory: $(ls -R "$work/state")"
[[ "$(ls "$work/saves" | wc -l)" == 1 ]] || fail "the replay saved a file"
cmp -s "$file" "$work/before.png" || fail "the replayed file changed"

echo "1 passed, 0 failed"
