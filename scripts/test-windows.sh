#!/bin/sh
# Runs the Windows build's tests under Wine on a private X server: the
# library's tests, the frame tests of the programs and examples, a real
# window driven by xdotool and a user's program built against the ZIP.
# Builds first (./scripts/build-windows.sh) when build-windows/ is missing or
# older than a source file. Extra arguments go to ctest (e.g. -R Frames).
#
# The Wine prefix is build-windows/wine-prefix, made once and reused; one
# wineserver serves every test of the run, so a Wine process starts in a
# fraction of a second. The server and the X server end with the script,
# whichever way it ends.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows
jobs=$(nproc 2>/dev/null || echo 2)

for tool in wine wineserver wineboot Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "test-windows: $tool is not installed (./scripts/setup.sh installs it)" >&2
    exit 2
  fi
done

# Stale: no ZIP yet, or a file the build reads changed since it was made.
zip=$(ls "$build"/zel-*-win64.zip 2>/dev/null | head -n 1 || true)
if [ -z "$zip" ] || [ ! -f "$build/CTestTestfile.cmake" ] ||
   [ -n "$(find CMakeLists.txt cmake zel tools template images keymouse bufferedfont \
             multiwindow examples tests/windows third_party scripts/build-windows.sh \
             -newer "$zip" -type f 2>/dev/null | head -n 1)" ]; then
  ./scripts/build-windows.sh
fi

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
scratch=$(mktemp -d)
xvfb=
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  # The prefix's server ends its Wine processes with it.
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$scratch/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "test-windows: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 2
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY

# A new prefix is made beside its place and moved there whole, so that an
# interrupted start leaves no half-made prefix to reuse.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX" "$WINEPREFIX.new"
  echo "test-windows: making the Wine prefix $WINEPREFIX"
  WINEPREFIX="$WINEPREFIX.new" wineboot -i
  WINEPREFIX="$WINEPREFIX.new" wineserver -w
  mv "$WINEPREFIX.new" "$WINEPREFIX"
fi
wineserver -p
# The prefix's services start here, once, and not inside the first test:
# a service started by a test's process keeps that test's output pipe open
# for as long as the server runs.
wineboot </dev/null >/dev/null 2>&1

start=$(date +%s)
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
echo "test-windows: the Windows tests took $(( $(date +%s) - start )) s"
