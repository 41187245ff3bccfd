#!/bin/sh
# The Windows build's test emulator: runs a program of the build under Wine
# with its exit status. It needs the prefix and the display that
# scripts/test-windows.sh sets up; without a prefix of its own Wine would
# make ~/.wine, so it refuses to start.
set -eu
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: WINEPREFIX and DISPLAY are not set: run the Windows tests with ./scripts/test-windows.sh" >&2
  exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
