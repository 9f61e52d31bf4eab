#!/usr/bin/env bash
# With no display to open, the program says so on standard output and ends with status 1, even
# where SDL would fall back to an invisible video driver.
set -u
quorlith=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$work/state" \
      timeout 20 "$quorlith" 2>/dev/null)
status=$?
expected=" This program requires at least VGA video capabilities. Sorry"
if [[ $status -ne 1 ]]; then echo "FAIL: status $status, expected 1"; exit 1; fi
if [[ "$out" != "$expected" ]]; then echo "FAIL: printed [$out]"; exit 1; fi
echo "1 passed, 0 failed"
