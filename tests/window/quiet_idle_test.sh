#!/usr/bin/env bash
# A quiet window sleeps and still answers: under Xvfb at 2x, the title animation and palette
# cycling keep drawing (nothing sleeps while the screen changes with time); once the program only
# waits for input, all its threads together wake at most ten times a second, a key and a pointer
# move are still answered at once (woken by the input, not by the end of a sleep), and what the
# window shows after tool keys, drawn change by change, is the headless screen blown up to 2x.
#
# usage: quiet_idle_test.sh QUORLITH PNG_COMPARE PROBE
set -euo pipefail

quorlith=$1
png_compare=$2
probe=$3

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"

# Voluntary context switches of all the program's threads so far.
switches() {
  cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}

# drawn_at_least N WHAT: the window draws N times or more in a second. A loaded machine may
# starve it for a moment: a window that sleeps through what it shows never gets there, so one
# second of five in a row is enough.
drawn_at_least() {
  local count="" counts=()
  for _ in 1 2 3 4 5; do
    count=$("$probe" drawings Quorlith 1) || fail "the probe found no window"
    ((count >= $1)) && return 0
    counts+=("$count")
  done
  fail "$2: the window drew ${counts[*]} times in five seconds one after another"
}

# The same keys headless, the quit prompt at the end (it hides the cursor, which the window draws
# over the screen and a screenshot lacks).
cat >"$work/script.txt" <<'EOF'
wait 3s
key Space
wait 1s
key e
wait 500ms
key r
wait 500ms
key e
wait 500ms
key Esc
wait 1s
EOF
(cd "$work" && "$quorlith" --headless --seed 7 --script "$work/script.txt" --screenshot "$work/headless.png" \
  >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || fail "the headless run failed"
convert "$work/headless.png" -scale 200% "png24:$work/headless-2x.png"
# Well into the title, where the Space below ends it (a Space sooner would leave another trail).
printf 'wait 3s\n' >"$work/start.txt"
(cd "$work" && "$quorlith" --headless --seed 7 --script "$work/start.txt" --screenshot "$work/start.png" \
  >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || fail "the headless run failed"

start_display 1600x1200
# Keep the host pointer off the window so that the program's mouse stays where the headless run has it.
xdotool mousemove 1590 1190
start_program window --seed 7
window_id=$(find_window)
xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
title_under_way() {
  import -window "$window_id" "png:$work/window.png" 2>/dev/null &&
    convert "$work/window.png" -sample 640x480! "png24:$work/window-1x.png" && well_into_title "$work/window-1x.png"
}
wait_until 30 title_under_way || fail "the title never got under way"
drawn_at_least 10 "the title animation"
for key in space e r e; do
  sleep 0.5
  xdotool key --clearmodifiers "$key"
done
# The title ended and the keys answered, the window draws nothing more.
still() { [[ "$("$probe" drawings Quorlith 0.5)" == 0 ]]; }
wait_until 20 still || fail "the window never stopped drawing after the title's key"
sleep 0.5

# Waiting for input: quiet for three seconds, from when it has settled (a second with at most
# ten wake-ups: on a loaded machine the last sound can take longer to play out, and while it
# does the window looks every 10 ms; a window that keeps waking never settles).
second_woke=""
settled() {
  local from
  from=$(switches)
  sleep 1
  second_woke=$(($(switches) - from))
  ((second_woke <= 10))
}
wait_until 20 settled || fail "an idle window never settled: it woke $second_woke times in its last second"
before=$(switches)
sleep 3
after=$(switches)
woke=$((after - before))
((woke <= 30)) || fail "an idle window woke $woke times in 3 s"

# Each change drawn alone into the 2x window adds up to the whole screen.
xdotool key --clearmodifiers Escape
shows_headless() {
  import -window "$window_id" "png:$work/window.png" 2>/dev/null &&
    "$png_compare" "$work/window.png" "$work/headless-2x.png" >/dev/null
}
if ! wait_until 10 shows_headless; then
  "$png_compare" "$work/window.png" "$work/headless-2x.png" >&2 || true
  fail "the 2x window differs from the headless screen blown up"
fi
xdotool key --clearmodifiers n
sleep 1

# Woken by input: the answers come well within the 250 ms a quiet window sleeps at most (a
# window that slept on would answer after 125 ms on average).
"$probe" answer Quorlith 7 r e >"$work/answers.txt" || fail "the window did not answer: $(cat "$work/answers.txt")"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
key_ms=$(awk '{ print $2 }' "$work/answers.txt" | median)
move_ms=$(awk '{ print $4 }' "$work/answers.txt" | median)
awk -v k="$key_ms" -v m="$move_ms" 'BEGIN { exit !(k < 50 && m < 50) }' ||
  fail "a quiet window answered late (median key $key_ms ms, move $move_ms ms): $(tr '\n' ';' <"$work/answers.txt")"

# Palette cycling runs on while the program waits for the key that stops it.
sleep 1
xdotool key --clearmodifiers F5
drawn_at_least 10 "palette cycling"
xdotool key --clearmodifiers space
echo "quiet idle: $woke wake-ups in 3 s; median answer: key $key_ms ms, move $move_ms ms"
