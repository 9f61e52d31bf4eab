#!/usr/bin/env bash
# cmake --install into a scratch prefix puts every file in its place, the installed program runs
# from there with its own fonts (none beside the build's binary are in reach), and make
# uninstall's script takes it all away again.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }
check_installed_files "$work/prefix"
for size in 16 48 256; do
  got=$(identify -format '%wx%h' "$work/prefix/share/icons/hicolor/${size}x${size}/apps/org.quorlith.Quorlith.png")
  [[ $got == "${size}x${size}" ]] || { echo "FAIL: the ${size}x${size} icon is $got" >&2; exit 1; }
done
zcat "$work/prefix/share/man/man1/quorlith.1.gz" | grep -q '^\.TH QUORLITH 1' ||
  { echo "FAIL: the installed manual page is not one" >&2; exit 1; }
check_installed_run "$work/prefix/bin/quorlith" "$work"

# make uninstall takes away every file the installation put and the program's own folders, and
# leaves what others put in the shared ones.
mkdir -p "$work/prefix/share/applications"
echo keep >"$work/prefix/share/applications/other.desktop"
cmake -DQUORLITH_BUILD="$build" -DPREFIX="$work/prefix" -P "$here/../../data/uninstall.cmake" \
  >"$work/uninstall.txt" 2>&1 || { cat "$work/uninstall.txt" >&2; echo "FAIL: uninstall failed" >&2; exit 1; }
left=$(cd "$work/prefix" && find . ! -type d | sort)
[[ $left == "./share/applications/other.desktop" ]] ||
  { echo "FAIL: after uninstall these files are left:" >&2; echo "$left" >&2; exit 1; }
for dir in share/quorlith share/doc/quorlith; do
  [[ ! -e "$work/prefix/$dir" ]] || { echo "FAIL: uninstall left $dir" >&2; exit 1; }
done
echo "1 passed, 0 failed"
