#!/usr/bin/env bash
# Nothing lost in a real window under openbox (its default key bindings): a drawing comes back at
# the next start after the window manager closed the window, after kill -9, after Alt+F4 where
# the keyboard is left to the desktop, and after SIGTERM, and Ctrl+Z then gives the fresh start;
# after the quit prompt's Y the next start is fresh and --resume brings the drawing back. While
# the window has the focus every Alt+F-key reaches the program; after the release key (Ctrl+Alt)
# Alt+Tab reaches the window manager again.
#
# usage: autosave_window_test.sh QUORLITH WM_CLOSE
set -euo pipefail

quorlith=$1
wm_close=$2

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"
kept="$XDG_STATE_HOME/quorlith"
fail_label=openbox


# The drawing area (frame included) of a screenshot, as its colours.
area() { convert "$1" -crop 527x396+106+45 +repage rgb:- | md5sum | cut -d' ' -f1; }
# The drawing area's inside, what a save and the autosave keep, as its colours.
inside() { convert "$1" -crop 525x394+107+46 +repage rgb:- | md5sum | cut -d' ' -f1; }
kept_inside() { convert "$kept/autosave.png" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

# --- a display of our own with openbox --------------------------------------------------------
start_display 1024x768
start_openbox
xdotool mousemove 1020 760

# The fresh start's drawing area, as a headless run shows it.
printf 'wait 2s\nkey r\nwait 500ms\n' >"$work/fresh.txt"
(cd "$work" && "$quorlith" --headless --seed 7 --script fresh.txt --screenshot fresh.png) ||
  fail "the headless run failed"
fresh=$(area "$work/fresh.png")

run=0
window_id=""
# Whether the window's title says MESSAGE (a message shows there for four seconds).
title_says() { [[ "$(xdotool getwindowname "$window_id" 2>/dev/null)" == *"$1"* ]]; }

# start TAG ARGS...: the program in a window, focused, its title over (ended by r, tool 1 already).
start() {
  local tag=$1
  shift
  run=$((run + 1))
  mkdir -p "$work/caps-$tag"
  start_program "$tag" --scale 1 --seed 7 --capture-dir "$work/caps-$tag" "$@"
  window_id=$(find_window)
  xdotool windowactivate --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
  sleep 2
  xdotool key --clearmodifiers r
  sleep 0.5
}

# shot TAG: a Ctrl+F5 screenshot of the run; prints its path. A new file's name is taken empty
# first and the written file put in its place: only one with something in it is whole.
shot() {
  local dir="$work/caps-$1" before
  whole() { find "$dir" -name 'quorlith-*.png' -size +0; }
  before=$(whole | wc -l)
  xdotool key --clearmodifiers ctrl+F5
  more() { (($(whole | wc -l) > before)); }
  wait_until 10 more || fail "Ctrl+F5 wrote no screenshot"
  find "$dir" -name 'quorlith-*.png' -size +0 -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2
}

# shows TAG AREA: whether a new screenshot of the run has that drawing area. What a host key asks
# of the program (an undo, the resume at the title's end) comes at its next safe point, and a
# screenshot is taken at once: a screenshot taken too soon is taken again.
shows() { [[ "$(area "$(shot "$1")")" == "$2" ]]; }

# settled TAG: prints the path of a screenshot of the run once the drawing area stands still (two
# screenshots in a row the same): the key that takes a screenshot may come before the program
# has drawn what the mouse did just before it.
settled() {
  local last now
  last=$(shot "$1")
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    now=$(shot "$1")
    [[ "$(area "$now")" == "$(area "$last")" ]] && { echo "$now"; return 0; }
    last=$now
  done
  fail "the drawing area never stood still"
}

draw() {
  xdotool mousemove --window "$window_id" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove --window "$window_id" "$3" "$4"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}

# end HOW: the run ends by the window manager's close, kill -9, Alt+F4, SIGTERM, or the quit
# prompt's Y; all with status 0 but kill -9.
end() {
  case $1 in
    wm-close) "$wm_close" "$window_id" ;;
    kill) kill -KILL "$program_pid" ;;
    alt-f4) xdotool key --clearmodifiers alt+F4 ;;
    term) kill -TERM "$program_pid" ;;
    quit) xdotool key --clearmodifiers Escape; sleep 0.5; xdotool key --clearmodifiers y ;;
  esac
  local status=0
  wait_for_exit 15 || status=$?
  if [[ $1 == kill ]]; then ((status == 137)) || fail "kill -9 ended the run with status $status"
  else ((status == 0)) || fail "after $1 the program ended with status $status"; fi
}

resumed() { grep -q '^quorlith: resuming ' "$work/program-$1-stdout.txt"; }

# --- each ending but the quit prompt's Y: the drawing is back, Ctrl+Z gives the fresh start ---
for how in wm-close kill alt-f4 term; do
  rm -rf "$kept"
  args=()
  # Alt+F4 closes a window only where the desktop has the keyboard.
  [[ $how == alt-f4 ]] && args=(--no-grab)
  start "draw-$how" "${args[@]}"
  draw 300 200 420 320
  sleep 3
  drawn_shot=$(settled "draw-$how")
  drawn=$(area "$drawn_shot")
  [[ "$drawn" != "$fresh" ]] || fail "the drawing did not change the drawing area"
  # A kill leaves only what is on disk: the autosave there, about a second after the drawing
  # (later on a loaded machine), before the kill. The other endings write it themselves.
  if [[ $how == kill ]]; then
    drawn_inside=$(inside "$drawn_shot")
    kept_drawing() { [[ "$(kept_inside)" == "$drawn_inside" ]]; }
    wait_until 30 kept_drawing || fail "the autosave never held the drawing"
  fi
  end "$how"
  [[ -s "$kept/autosave.png" ]] || fail "after $how no autosave was kept"

  start "back-$how"
  resumed "back-$how" || fail "the start after $how did not resume"
  wait_until 10 shows "back-$how" "$drawn" || fail "after $how the drawing is not back"
  xdotool key --clearmodifiers ctrl+z
  wait_until 10 shows "back-$how" "$fresh" || fail "after $how, Ctrl+Z did not give the fresh start"
  end term
done

# --- the quit prompt's Y: the next start is fresh, --resume brings the drawing back ----------
rm -rf "$kept"
start quit
draw 200 100 300 180
drawn=$(area "$(settled quit)")
end quit
start after-quit
! resumed after-quit || fail "the start after the quit prompt's Y resumed"
wait_until 10 shows after-quit "$fresh" || fail "the start after the quit prompt's Y is not fresh"
end term
start resume --resume
resumed resume || fail "--resume did not resume"
wait_until 10 shows resume "$drawn" || fail "--resume did not bring the drawing back"
end quit

# --- every Alt+F-key reaches the program; Alt+F4 does not close the window ------------------
rm -rf "$kept"
start alt --state "$work/alt.json"
# A colour in use, for Alt+F9 to step through.
draw 300 200 420 320
for key in alt+F1 Escape alt+F2 1 alt+F3 Escape alt+F4 alt+F5 alt+F6 alt+F7 alt+F9 Escape alt+F10 Escape alt+F8; do
  xdotool key --clearmodifiers "$key"
  sleep 0.4
done
running || fail "an Alt+F-key ended the program"
xdotool key --clearmodifiers ctrl+F7
has_record() { compgen -G "$work/caps-alt/quorlith-*-input.txt" >/dev/null; }
wait_until 10 has_record || fail "Ctrl+F7 wrote no record"
record=$(compgen -G "$work/caps-alt/quorlith-*-input.txt" | head -n 1)
for n in 1 2 3 4 5 6 7 8 9 10; do
  grep -q "^key Alt+F$n\$" "$record" || fail "Alt+F$n did not reach the program"
done
end term
# The spiral (Alt+F8, tool 111) is the tool at the end; the remap rule 1 was chosen (Alt+F2).
grep -q '"type": 111' "$work/alt.json" || fail "the state does not show Alt+F8's tool: $(grep '"type"' "$work/alt.json")"
grep -q '"mtype": 1,' "$work/alt.json" || fail "the state does not show Alt+F2's rule"

# --- Alt+Tab: the program's while the keyboard is taken, the desktop's after Ctrl+Alt ------
xmessage -name other "another window" &
other_pid=$!
other_window() { xdotool search --onlyvisible --name '^other$' >/dev/null 2>&1 || xdotool search --onlyvisible --class xmessage >/dev/null 2>&1; }
wait_until 10 other_window || fail "the other window did not appear"
start alt-tab --no-autosave
active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$window_id" ]]; }
wait_until 5 active || fail "the program's window is not the active one"
xdotool key --clearmodifiers alt+Tab
sleep 1
active || fail "Alt+Tab reached the window manager while the keyboard was taken"
xdotool key --clearmodifiers ctrl+alt
# The program gives the keyboard back when it takes the key, and then says so.
wait_until 10 title_says "The keyboard is the desktop's again" || fail "Ctrl+Alt did not give the keyboard back"
xdotool key --clearmodifiers alt+Tab
moved_on() { ! active; }
wait_until 5 moved_on || fail "after Ctrl+Alt, Alt+Tab did not reach the window manager"
kill "$other_pid" 2>/dev/null || true
end term

echo "autosave in a real window: the drawing is back after every ending, fresh after the quit prompt's Y; every Alt+F-key reaches the program"
