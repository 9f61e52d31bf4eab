#!/usr/bin/env bash
# A window closed while SDL's wake-up for it is on its way leaves the process running to its
# end (the X error the late wake-up gets is ignored), under Xvfb; see gone_window.cpp.
#
# usage: gone_window_test.sh GONE_WINDOW
set -euo pipefail

gone_window=$1

# shellcheck source=xvfb_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_support.sh"

start_display 640x480
status=0
timeout 30 "$gone_window" >"$work/program-gone-stdout.txt" 2>"$work/program-gone-stderr.txt" || status=$?
((status == 0)) || fail "a window closed under its late wake-up ended the process with status $status"
cat "$work/program-gone-stdout.txt"
