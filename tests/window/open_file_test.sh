#!/usr/bin/env bash
# Opening a picture from the desktop, in a real window under Xvfb: `quorlith picture.png` shows
# the picture in the drawing area once the title is ended, as the same run headless shows it;
# and the desktop entry, launched by `gio launch` with the file as a desktop would, does the same
# (its Exec passes the file). The desktop finds it among the applications for PNG pictures.
#
# usage: open_file_test.sh QUORLITH PNG_COMPARE DESKTOP_ENTRY
set -euo pipefail

quorlith=$1
png_compare=$2
desktop_entry=$3

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"

# The picture's place in the drawing area, in the window at 1x.
picture_area=120x80+107+46

start_display 1024x768
xdotool mousemove 1020 760  # the host pointer off the window

# A picture of its own colours (a PNG of at most 16 brings its palette).
convert -size 120x80 xc:red -fill blue -draw "rectangle 20,10 60,50" -fill yellow \
  -draw "circle 90,40 100,60" "png8:$work/picture.png"
printf 'wait 1s\nkey r\nwait 2s\n' >"$work/script.txt"
(cd "$work" && "$quorlith" --headless --seed 7 --script script.txt --screenshot headless.png picture.png \
  >"$work/program-headless-stdout.txt" 2>"$work/program-headless-stderr.txt") || fail "the headless run failed"
convert "$work/headless.png" -crop "$picture_area" +repage "png24:$work/want.png"

shows_picture() {
  import -window "$1" "png:$work/window.png" 2>/dev/null || return 1
  convert "$work/window.png" -crop "$picture_area" +repage "png24:$work/got.png"
  "$png_compare" "$work/got.png" "$work/want.png" >/dev/null
}

# Ends the title with a key and waits for the picture; closes the window after.
expect_picture() {
  local id=$1 what=$2
  sleep 1
  xdotool key --window "$id" r
  if ! wait_until 20 shows_picture "$id"; then
    "$png_compare" "$work/got.png" "$work/want.png" >&2 || true
    fail "$what: the window does not show the picture"
  fi
}

# --- quorlith picture.png ----------------------------------------------------------------------
start_program window --seed 7 picture.png
window_id=$(find_window)
expect_picture "$window_id" "quorlith picture.png"
kill -TERM "$program_pid"
wait_for_exit 10 || fail "quorlith picture.png did not end with status 0 when asked to"

# --- the desktop entry through gio launch ------------------------------------------------------
# The entry runs "quorlith" from PATH; gio starts it detached, so its process is the window's.
mkdir -p "$work/bin"
ln -s "$quorlith" "$work/bin/quorlith"

# Installed as a user's own, with the cache that installing a package brings up to date, the
# entry is one of the applications for image/png (a file manager's "Open With").
mkdir -p "$work/data/applications" "$work/home"
cp "$desktop_entry" "$work/data/applications/"
update-desktop-database "$work/data/applications"
PATH="$work/bin:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS=/usr/share \
  gio mime image/png >"$work/mime.txt" 2>&1 || true
awk '/^Registered applications:/ {on = 1; next} /^[^[:space:]]/ {on = 0} on' "$work/mime.txt" |
  grep -q "org.quorlith.Quorlith.desktop" || { cat "$work/mime.txt" >&2; fail "the entry is not among the applications for image/png"; }
(cd "$work" && PATH="$work/bin:$PATH" gio launch "$desktop_entry" "$work/picture.png" \
  >"$work/program-gio-stdout.txt" 2>"$work/program-gio-stderr.txt") || fail "gio launch failed"
window_id=$(find_window)
program_pid=$(xdotool getwindowpid "$window_id")
[[ "$(tr '\0' ' ' <"/proc/$program_pid/cmdline")" == "quorlith $work/picture.png " ]] ||
  fail "the desktop entry ran: $(tr '\0' ' ' <"/proc/$program_pid/cmdline")"
expect_picture "$window_id" "gio launch"
kill -TERM "$program_pid"
wait_until 10 ended || fail "the program gio launched did not end when asked to"
program_pid=""

echo "1 passed, 0 failed"
