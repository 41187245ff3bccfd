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
./scripts/setup.sh windows-tests
build=$root/build-windows
jobs=$(nproc 2>/dev/null || echo 2)

# Stale: no ZIP yet, or a file the build reads changed since it was made.
zip=$(find "$build" -maxdepth 1 -name "zel-*-win64.zip" 2>/dev/null | head -n 1)
if [ -z "$zip" ] || [ ! -f "$build/CTestTestfile.cmake" ] ||
   [ -n "$(find CMakeLists.txt cmake zel tools template images keymouse bufferedfont \
             multiwindow examples tests/windows tests/scenarios tests/probes third_party scripts/build-windows.sh \
             -newer "$zip" -type f 2>/dev/null | head -n 1)" ]; then
  ./scripts/build-windows.sh
fi

. ./scripts/wine-session.sh
# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  wine_session_stop
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
wine_session_start "$build"

start=$(date +%s)
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
echo "test-windows: the Windows tests took $(( $(date +%s) - start )) s"
exit "$status"
