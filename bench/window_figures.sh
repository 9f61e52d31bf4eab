#!/usr/bin/env bash
# The window's figures, measured under Xvfb as the X server sees them (the window probe, through
# XTEST and DAMAGE): its start (launch to mapped and to its first picture), how often an idle
# window wakes (the context switches of all its threads, from /proc, over 10 s), and how soon it
# answers a key press and a pointer move with pixels. Prints min / median / max of each.
#
# usage: bench/window_figures.sh [QUORLITH [PROBE]]
#   (defaults: build/quorlith and build/tests/window/quorlith_window_probe; `make build` makes both)
#   RUNS=10 starts, PRESSES=20 key presses and moves, IDLE_SECONDS=10.
#   Sound goes through whatever SDL finds, as for a user (SDL_AUDIODRIVER=dummy to leave it out).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quorlith=$(realpath "${1:-$here/build/quorlith}")
probe=$(realpath "${2:-$here/build/tests/window/quorlith_window_probe}")
runs=${RUNS:-10}
presses=${PRESSES:-20}
idle_seconds=${IDLE_SECONDS:-10}
for tool in "$quorlith" "$probe"; do
  [[ -x "$tool" ]] || { echo "window_figures: $tool is missing (make build)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "window_figures: Xvfb is missing (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A scratch state directory: the window's autosave never touches the user's.
export XDG_STATE_HOME="$work/state"

Xvfb -noreset -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

# min / median / max of the numbers on stdin, to two decimals.
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no figures"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %.2f  median %.2f  max %.2f  (%d runs)\n", v[1], m, v[NR], NR }'
}

# Context switches of all the program's threads so far (each one a wake-up of a thread that slept).
switches() {
  cat /proc/"$program_pid"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ { v += $2 } /^nonvoluntary_ctxt_switches/ { n += $2 } END { print v, n }'
}
main_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$program_pid/status"; }

echo "quorlith: $quorlith"
echo "display: Xvfb $DISPLAY; sound: ${SDL_AUDIODRIVER:-as SDL finds it}; load: $(cut -d' ' -f1-3 /proc/loadavg)"

: >"$work/start.txt"
for _ in $(seq "$runs"); do
  (cd "$work" && "$probe" start "$quorlith" --seed 1 >>"$work/start.txt" 2>>"$work/probe.txt") ||
    { echo "window_figures: a start failed" >&2; cat "$work/probe.txt" >&2; exit 1; }
done
echo "launch to mapped, ms:        $(awk '{ print $2 }' "$work/start.txt" | spread)"
echo "launch to first picture, ms: $(awk '{ print $4 }' "$work/start.txt" | spread)"

(cd "$work" && exec "$quorlith" --seed 1 >"$work/program.txt" 2>&1) &
program_pid=$!
sleep 2
# Any key ends the title; the main loop then waits for input.
"$probe" answer Quorlith 1 space >/dev/null ||
  { echo "window_figures: the window did not take a key" >&2; exit 1; }
sleep 2
read -r v0 n0 < <(switches)
m0=$(main_switches)
sleep "$idle_seconds"
read -r v1 n1 < <(switches)
m1=$(main_switches)
awk -v v="$((v1 - v0))" -v n="$((n1 - n0))" -v m="$((m1 - m0))" -v s="$idle_seconds" -v t="$(ls /proc/$program_pid/task | wc -l)" \
  'BEGIN { printf "idle wake-ups per second:    %.1f (voluntary, all %d threads; main thread %.1f; involuntary %.1f)\n", v / s, t, m / s, n / s }'

"$probe" answer Quorlith "$presses" e r >"$work/answer.txt" ||
  { echo "window_figures: the window did not answer" >&2; exit 1; }
echo "key press to pixels, ms:     $(awk '{ print $2 }' "$work/answer.txt" | spread)"
echo "pointer move to pixels, ms:  $(awk '{ print $4 }' "$work/answer.txt" | spread)"
