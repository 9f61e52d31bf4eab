# Sourced by the install and package tests: runs an installed quorlith headless, from a directory
# with no fonts in it, and checks that it started with its own bundled fonts.
#   check_installed_run QUORLITH WORKDIR
check_installed_run() {
  local program=$1 work=$2
  mkdir -p "$work/run"
  printf 'wait 3s\n' >"$work/run/script.txt"
  local status=0
  (cd "$work/run" && env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$program" --headless --script script.txt --seed 1 --state state.json --screenshot screen.png \
    </dev/null >stdout.txt 2>stderr.txt) || status=$?
  if ((status != 0)); then
    echo "FAIL: the installed program ended with status $status" >&2
    cat "$work/run/stderr.txt" >&2
    return 1
  fi
  # A font was selected: start-up found the fonts without asking for a directory.
  if ! grep -q '"face": *"[A-Za-z]' "$work/run/state.json"; then
    echo "FAIL: the installed program found no fonts; its state:" >&2
    head -c 2000 "$work/run/state.json" >&2
    return 1
  fi
}

# Every file an installation must hold, below PREFIX.
check_installed_files() {
  local prefix=$1 missing=0 f
  local files=(bin/quorlith
    share/quorlith/fonts/{COURIER,HELV,TMSRMN,MODERN,SCRIPT,ROMAN}.FON
    share/doc/quorlith/OFL-1.1.txt share/doc/quorlith/HERSHEY.txt share/doc/quorlith/copyright
    share/doc/quorlith/changelog.gz
    share/applications/org.quorlith.Quorlith.desktop
    share/metainfo/org.quorlith.Quorlith.metainfo.xml
    share/man/man1/quorlith.1.gz)
  for size in 16 22 24 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/org.quorlith.Quorlith.png")
  done
  for f in "${files[@]}"; do
    [[ -s "$prefix/$f" ]] || { echo "FAIL: $f is not installed" >&2; missing=1; }
  done
  return "$missing"
}
