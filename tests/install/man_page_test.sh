#!/usr/bin/env bash
# The manual page's OPTIONS, the README's table of options and quorlith --help name the same
# options (-- too, the end of the options).
# usage: man_page_test.sh QUORLITH MAN_PAGE README
set -euo pipefail
quorlith=$1
man_page=$2
readme=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$quorlith" --help | grep -oE '^  --[a-z-]*' | sed 's/^ *//' | sort -u >"$work/help.txt"
# The option lines of the OPTIONS section: .B/.BI/.BR followed by the option's name.
awk '/^\.SH /{in_options = ($2 == "OPTIONS")} in_options && /^\.B[IR]? +\\-\\-/' "$man_page" |
  sed -E 's/^\.B[IR]? +//; s/\\-/-/g; s/[ "].*//' | sort -u >"$work/man.txt"
# The first cells of the README's option rows.
awk -F'|' '/^\| `--/ {print $2}' "$readme" | grep -oE -- '--[a-z-]*' | sort -u >"$work/readme.txt"
status=0
diff -u --label "quorlith --help" --label "manual page" "$work/help.txt" "$work/man.txt" || status=1
diff -u --label "quorlith --help" --label "README" "$work/help.txt" "$work/readme.txt" || status=1
if ((status != 0)); then
  echo "FAIL: --help, the manual page and the README list different options" >&2
  exit 1
fi
echo "the manual page, the README and --help list the same $(wc -l <"$work/help.txt") options"
echo "1 passed, 0 failed"
