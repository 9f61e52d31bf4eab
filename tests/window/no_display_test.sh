#!/usr/bin/env bash
# With no display to open (none named, or one named that cannot be reached), the program says so
# on standard output (a whole line) and the reason on standard error, and ends with status 1, even where SDL would fall back to an invisible video
# driver.
set -u
quorlith=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$work/state" \
  timeout 20 "$quorlith" >out.txt 2>err.txt
status=$?
expected=" This program requires at least VGA video capabilities. Sorry"
if [[ $status -ne 1 ]]; then echo "FAIL: status $status, expected 1"; exit 1; fi
if [[ "$(cat out.txt)" != "$expected" ]]; then echo "FAIL: printed [$(cat out.txt)]"; exit 1; fi
if [[ "$(tail -c 1 out.txt | od -An -c | tr -d ' ')" != '\n' ]]; then echo "FAIL: the output ends in mid-line"; exit 1; fi
# SDL's own probes may say things first; the program's line is there, whole.
if ! grep -qx 'quorlith: no display: DISPLAY is not set' err.txt; then
  echo "FAIL: standard error does not give the reason:"; cat err.txt; exit 1
fi

# A display named that cannot be reached is named in the reason.
n=4321
while [[ -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$n" SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$work/state" \
  timeout 20 "$quorlith" >out.txt 2>err.txt
status=$?
if [[ $status -ne 1 ]]; then echo "FAIL: status $status with DISPLAY=:$n, expected 1"; exit 1; fi
if ! grep -qx "quorlith: no display: cannot open the X display \":$n\" (DISPLAY)" err.txt; then
  echo "FAIL: standard error does not name the display that cannot be opened:"; cat err.txt; exit 1
fi
echo "1 passed, 0 failed"
