#!/usr/bin/env bash
# The Debian package passes Debian's own checks: lintian, informational and pedantic tags
# shown, prints no error, warning or information tag.
# usage: lintian_test.sh BUILD_DIR   (DEBEMAIL names the maintainer, as for a real packager)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1) ||
  { cat "$work/cpack.txt" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
deb=$(ls "$work"/out/quorlith_*.deb)
lintian -I --pedantic "$deb" >"$work/lintian.txt" 2>"$work/lintian_err.txt" || true
cat "$work/lintian.txt"
if grep -Eq '^[EWI]: ' "$work/lintian.txt"; then
  echo "FAIL: lintian reports the tags above" >&2
  exit 1
fi
# lintian ran and looked at the package (it prints nothing for a clean one).
if grep -q -i 'error\|cannot' "$work/lintian_err.txt"; then
  cat "$work/lintian_err.txt" >&2
  echo "FAIL: lintian did not run" >&2
  exit 1
fi
echo "1 passed, 0 failed"
