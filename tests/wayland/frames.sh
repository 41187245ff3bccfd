#!/bin/sh
# A frame test in real windows on native Wayland: zel-frames with
# --display, the program on SDL's Wayland driver under a weston of the
# test's own, nested in a private Xvfb (the wayland scenarios' desktop,
# tests/scenarios/homes/wayland.sh), compared with the headless baselines.
#
#   frames.sh ZEL-FRAMES ARGS...   (ARGS: zel-frames's, --display among them)
#
# Nobody uses the desktop: the pointer is parked in the output's corner,
# off every window. Its status is zel-frames's; a protocol error in
# weston's log fails the test as well.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: frames.sh ZEL-FRAMES ARGS..." >&2
  exit 2
fi
scenarios=$(cd "$(dirname "$0")/../scenarios" && pwd)
name="frames on Wayland"
scratch='' program='' manager='' xvfb='' passed=''

# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  x_desktop_stop
  if [ -n "$passed" ]; then rm -rf "$scratch"; else echo "$name: kept $scratch" >&2; fi
  exit "$status"
}
fail() {
  echo "$name: FAILED: $*" >&2
  [ -s "$scratch/weston.log" ] && { echo "--- $scratch/weston.log" >&2; tail -n 30 "$scratch/weston.log" >&2; }
  exit 1
}

# shellcheck source=tests/scenarios/x_desktop.sh
. "$scenarios/x_desktop.sh"
# shellcheck source=tests/scenarios/homes/wayland.sh
. "$scenarios/homes/wayland.sh"
for tool in $home_tools; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$name: $tool is not installed" >&2
    exit 2
  fi
done
unset WAYLAND_DISPLAY SDL_VIDEODRIVER ZEL_HEADLESS ZEL_SCRIPT ZEL_RECORD ZEL_TRACE
scratch=$(mktemp -d)
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
weston_desktop_start "$scratch"

status=0
(home_environment && exec "$@") || status=$?
faults=$(grep -h -e 'error in client communication' -e 'protocol error' "$scratch/weston.log" | head -n 3 || true)
[ -z "$faults" ] || fail "weston's log shows a fault: $faults"
[ "$status" -ne 0 ] || passed=1
exit "$status"
