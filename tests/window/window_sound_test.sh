#!/usr/bin/env bash
# The speaker in a real window: every sound a scripted run makes reaches the sound device sample
# for sample, as the same run headless writes it (--audio-out), though the device is opened on a
# thread of its own once the window is up (the start-up beep comes before it is open) and is held
# while nothing sounds. SDL's disk driver writes what the device plays; the silence between the
# sounds is left out of the comparison (a held device writes none of it), and so is the loudness
# (the WAV has its own), so the two must agree on the sign of every sounding sample, in order.
#
# usage: window_sound_test.sh QUORLITH
set -euo pipefail

quorlith=$1

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"

# The start-up beep, then the title's key and two refused keys, each with its warble; the run
# ends by itself once they have sounded (on a loaded machine a window gets there later than the
# script's times say: a lag of its emulated time behind real time is forgiven, not made up).
cat >"$work/script.txt" <<'EOF'
wait 3s
key Space
wait 1s
key z
wait 1s
key z
wait 1s
close
EOF
(cd "$work" && "$quorlith" --headless --seed 7 --script "$work/script.txt" --audio-out "$work/headless.wav" \
  >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || fail "the headless run failed"

# The sounding samples of 16-bit mono PCM (after SKIP bytes) as their signs, one a line.
signs() {
  tail -c +"$(($2 + 1))" "$1" | od -An -v -td2 -w2 | awk '$1 > 0 { print "+" } $1 < 0 { print "-" }'
}

start_display 1024x768
xdotool mousemove 1020 760
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/window.raw"
start_program window --scale 1 --seed 7 --script "$work/script.txt"
find_window >/dev/null
wait_for_exit 45 || fail "the window ended with status $?"

signs "$work/headless.wav" 44 >"$work/headless-signs.txt"
signs "$work/window.raw" 0 >"$work/window-signs.txt"
[[ -s "$work/headless-signs.txt" ]] || fail "the headless run sounded nothing"
if ! cmp -s "$work/headless-signs.txt" "$work/window-signs.txt"; then
  fail "the window's sound differs from the headless run's: $(wc -l <"$work/headless-signs.txt") sounding samples headless, $(wc -l <"$work/window-signs.txt") in the window; $(cmp "$work/headless-signs.txt" "$work/window-signs.txt" 2>&1 | head -n 1)"
fi
echo "window sound: $(wc -l <"$work/window-signs.txt") sounding samples, as headless"
