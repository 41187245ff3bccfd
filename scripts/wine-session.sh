# shellcheck shell=sh
# Sourced by test-windows.sh and gallery-windows.sh: a private Xvfb and the
# Windows build's Wine prefix with its server kept running.
#   wine_session_start BUILD   sets DISPLAY, WINEPREFIX, WINEDEBUG and
#                              WINEDLLOVERRIDES; makes the prefix once
#   wine_session_stop          ends the server and Xvfb (for an EXIT trap)
# The prefix is BUILD/wine-prefix, reused from run to run.

wine_session_xvfb=
wine_session_dir=

wine_session_start() {
  for tool in wine wineserver wineboot Xvfb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "wine-session: $tool is not installed (./scripts/setup.sh installs it)" >&2
      return 2
    fi
  done
  export WINEPREFIX="$1/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine_session_dir=$(mktemp -d)
  # Xvfb picks a free display and writes its number once it takes clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$wine_session_dir/display" \
    >"$wine_session_dir/xvfb.log" 2>&1 &
  wine_session_xvfb=$!
  tries=0
  while [ ! -s "$wine_session_dir/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$wine_session_xvfb" 2>/dev/null; then
      echo "wine-session: Xvfb did not start:" >&2
      cat "$wine_session_dir/xvfb.log" >&2
      return 2
    fi
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$wine_session_dir/display")
  export DISPLAY

  # A new prefix is made beside its place and moved there whole, so that an
  # interrupted start leaves no half-made prefix to reuse.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX" "$WINEPREFIX.new"
    echo "wine-session: making the Wine prefix $WINEPREFIX"
    WINEPREFIX="$WINEPREFIX.new" wineboot -i
    WINEPREFIX="$WINEPREFIX.new" wineserver -w
    mv "$WINEPREFIX.new" "$WINEPREFIX"
  fi
  wineserver -p
  # The prefix's services start here, once, and not inside the first
  # program: a service started by a test's process keeps that test's output
  # pipe open for as long as the server runs.
  wineboot </dev/null >/dev/null 2>&1
}

wine_session_stop() {
  # The prefix's server ends its Wine processes with it.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$wine_session_xvfb" ]; then
    kill "$wine_session_xvfb" 2>/dev/null || true
    wait "$wine_session_xvfb" 2>/dev/null || true
    wine_session_xvfb=
  fi
  if [ -n "$wine_session_dir" ]; then rm -rf "$wine_session_dir"; fi
  wine_session_dir=
}
