# shellcheck shell=sh disable=SC2034 # xvfb and manager are the caller's
# Sourced by the real-window tests and scripts/gallery-windows.sh: bounded
# waits, and an X server of the caller's own with a window manager. The
# caller defines fail MESSAGE, which must not return.
#
#   wait_for SECONDS WHAT COMMAND...  polls COMMAND every 0.1 s until it
#                                     succeeds; fail WHAT when it never does
#   x_desktop_start DIR               Xvfb (1024 x 768) and openbox, their
#                                     logs in DIR; sets DISPLAY and the pids
#                                     xvfb and manager (set as each starts)
#   xvfb_start DIR                    the Xvfb alone (DISPLAY and xvfb)
#   x_desktop_stop                    ends the processes whose pids are in
#                                     program, manager and xvfb (for a trap)

wait_for() {
  limit=$(( $1 * 10 )) what=$2
  shift 2
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt "$limit" ] || fail "$what"
    sleep 0.1
  done
}

xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1/display" \
    >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for 10 "Xvfb did not start" test -s "$1/display"
  DISPLAY=:$(head -n 1 "$1/display")
  export DISPLAY
}

x_desktop_start() {
  xvfb_start "$1"
  openbox >"$1/openbox.log" 2>&1 &
  manager=$!
  wait_for 15 "openbox did not take the screen" \
    sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

x_desktop_stop() {
  for pid in $program $manager $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  program='' manager='' xvfb=''
}
