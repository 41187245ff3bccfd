#!/bin/sh
# What the library adds to SDL on Windows, in real windows under Wine on an
# X server of its own with openbox, each case checked by its effect:
#  - the client area opens where it was asked, framed or borderless;
#  - a key held since before the window had the focus is no press (nor is
#    its release), and a key typed after it is (held_key_probe.cpp);
#  - an open pop-up menu closes when another program takes the activation.
# Every wait is a bounded wait for a state.
#
#   window_system_test.sh WINE_RUN INPUT_PROBE HELD_KEY_PROBE IMAGES SAMPLE_DIR
set -eu
# shellcheck source=tests/scenarios/x_desktop.sh
. "$(dirname "$0")/../scenarios/x_desktop.sh"
if [ $# -ne 5 ]; then
  echo "usage: window_system_test.sh WINE_RUN INPUT_PROBE HELD_KEY_PROBE IMAGES SAMPLE_DIR" >&2
  exit 2
fi
wine_run=$1 probe=$2 held=$3 images=$4 sample=$5
for tool in Xvfb openbox xdotool xwininfo xprop xmessage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window_system_test: $tool is not installed" >&2
    exit 2
  fi
done

scratch=$(mktemp -d)
xvfb='' manager='' program='' other='' passed=''
stop_program() {
  for pid in $program $other; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  program="" other=""
}
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  stop_program
  x_desktop_stop
  if [ -n "$passed" ]; then rm -rf "$scratch"; else echo "window_system_test: kept $scratch" >&2; fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "window_system_test: FAILED: $*" >&2
  for log in "$scratch"/*.txt "$scratch"/*/*.txt; do
    [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

x_desktop_start "$scratch"

window=
# find_window TITLE: a shown window of that title; fails the test at once
# when the program ended before showing it.
find_window() {
  window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$window" ] && return 0
  [ -z "$program" ] || kill -0 "$program" 2>/dev/null || fail "the program ended before it showed \"$1\""
  return 1
}
# The window's client area as "LEFT TOP WIDTH HEIGHT".
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
focused_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# ---- The input probe: where the client areas open.
mkdir -p "$scratch/probe"
(cd "$scratch/probe" && exec "$wine_run" "$probe" >out.txt 2>err.txt) &
program=$!
wait_for 60 "the probe's first window did not appear" find_window '^Input 1$'
first=$window
wait_for 30 "the probe's second window did not appear" find_window '^Input 2$'
second=$window
[ "$(place_of "$first")" = "200 150 240 160" ] ||
  fail "the framed window's client area is at $(place_of "$first"), not 200 150 240 160"
[ "$(place_of "$second")" = "520 150 240 160" ] ||
  fail "the borderless window's client area is at $(place_of "$second"), not 520 150 240 160"
stop_program

# ---- A key held since before the window had the focus. Wine knows only
# the keys pressed in its own windows, so it would mark no key of the X
# server held from before as down: the probe posts to its window the
# messages Windows sends for such a key (held_key_probe.cpp).
mkdir -p "$scratch/held"
(cd "$scratch/held" && exec "$wine_run" "$held" >out.txt 2>err.txt) &
program=$!
wait "$program" || fail "the held-key probe ended with status $?"
program=
expected=$(printf 'key 1 99 1\nkey 1 99 2')
actual=$(tr -d '\r' <"$scratch/held/out.txt")
[ "$actual" = "$expected" ] || fail "the held-key probe printed:
$actual
and not:
$expected"

# ---- images: an open menu closes when another program takes the activation.
work=$scratch/images
mkdir -p "$work"
cp -r "$sample/textures" "$work/"
(cd "$work" && ZEL_TRACE=trace.txt exec "$wine_run" "$images" >out.txt 2>err.txt) &
program=$!
traced() { grep -qxF "$1" "$work/trace.txt" 2>/dev/null; }
wait_for 60 "the Images window did not appear" find_window '^Images$'
images_window=$window
xmessage -geometry 200x80+700+600 "another program" >"$scratch/xmessage.txt" 2>&1 &
other=$!
wait_for 15 "the other program's window did not appear" find_window '^xmessage$'
other_window=$window
xdotool windowfocus "$images_window"
wait_for 15 "the Images window did not take the focus" focused_on "$images_window"
xdotool mousemove --window "$images_window" 20 20 click 3
wait_for 15 "a right click did not open the menu" traced "menu opened 1 20 20"
# The menu keeps the activation with the window it was opened on.
focused_on "$images_window" || fail "the open menu took the focus from the Images window"
xdotool windowfocus "$other_window"
wait_for 15 "the menu stayed open when another program took the activation" traced "menu closed 1"
stop_program

passed=1
echo "window_system_test: passed"
