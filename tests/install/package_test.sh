#!/usr/bin/env bash
# The Debian package: built with CPack from the build tree, it holds the installation under /usr,
# depends on the shared libraries the program links, and unpacked into a scratch root (dpkg -x)
# the program runs from there with its fonts.
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1) ||
  { cat "$work/cpack.txt" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
deb=$(ls "$work"/out/quorlith_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./|/|' >"$work/contents.txt"
cat "$work/contents.txt"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng libc6 libstdc++6; do
  [[ $depends == *"$lib"* ]] || { echo "FAIL: the package does not depend on $lib" >&2; exit 1; }
done
# Build-time tools never ship.
! grep -Eq 'fontgen|quorlith_icon|test_' "$work/contents.txt" ||
  { echo "FAIL: the package holds build-time files" >&2; exit 1; }

dpkg -x "$deb" "$work/root"
check_installed_files "$work/root/usr"
check_installed_run "$work/root/usr/bin/quorlith" "$work"
echo "1 passed, 0 failed"
