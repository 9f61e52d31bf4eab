#!/usr/bin/env bash
# The manual page's OPTIONS and quorlith --help name the same options.
# usage: man_page_test.sh QUORLITH MAN_PAGE
set -euo pipefail
quorlith=$1
man_page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$quorlith" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//' | sort -u >"$work/help.txt"
# The option lines of the OPTIONS section: .B/.BI/.BR followed by the option's name.
awk '/^\.SH /{in_options = ($2 == "OPTIONS")} in_options && /^\.B[IR]? +\\-\\-/' "$man_page" |
  sed -E 's/^\.B[IR]? +//; s/\\-/-/g; s/[ "].*//' | sort -u >"$work/man.txt"
if ! diff -u --label "quorlith --help" --label "manual page" "$work/help.txt" "$work/man.txt"; then
  echo "FAIL: the manual page and --help list different options" >&2
  exit 1
fi
echo "the manual page and --help list the same $(wc -l <"$work/help.txt") options"
echo "1 passed, 0 failed"
