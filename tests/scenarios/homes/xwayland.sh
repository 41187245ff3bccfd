# shellcheck shell=sh disable=SC2154,SC2034,SC2086,SC2046,SC2030,SC2031 # run.sh's and verbs.sh's variables; set -- splits on purpose
# Linux programs on SDL's X11 driver under XWayland: weston nested in the
# test's Xvfb as in the wayland home, started with its X server, and the
# program given both displays (as on a Wayland desktop) and the X11 driver.
#
# Windows are found and placed on XWayland's display: its root is weston's
# desktop, so a client area's place there is its place in weston's output,
# at the Xvfb's origin. The pointer, the keys and the pictures go through
# the Xvfb and weston, as in the wayland home.
# shellcheck source=tests/scenarios/homes/wayland.sh
. "$scenarios/homes/wayland.sh"
home_tools="$home_tools Xwayland"
xwayland_display=''

# XWayland's pointer is weston's: three buttons, the wheel not told.
home_mouse() { echo "Mouse supports 3 buttons."; }

# The wayland home's desktop, and XWayland's display once weston offers it.
weston_options=--xwayland
desktop_start() {
  weston_desktop_start "$1"
  wait_for 20 "weston did not offer an X display" xwayland_offered
}
xwayland_offered() {
  xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$scratch/weston.log")
  [ -n "$xwayland_display" ]
}
xw() { DISPLAY=$xwayland_display "$@"; }

# Over an X window weston draws XWayland's cursor, and the transparent one
# has no view in the scene graph: the pointer is then where XWayland has it.
pointer_is() {
  at=$(weston_pointer)
  if [ -z "$at" ]; then
    eval "$(xw xdotool getmouselocation --shell)"
    at="$X $Y"
  fi
  [ "$at" = "$1 $2" ]
}

home_environment() {
  export DISPLAY="$xwayland_display" SDL_VIDEODRIVER=x11 WAYLAND_DISPLAY="$wayland_socket" \
    XDG_RUNTIME_DIR="$runtime"
  cursor_environment
}

window_named() {
  running || fail "the program ended before its window \"$1\" appeared"
  window=$(xw xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
# Weston's window manager has framed the window.
frame_of() { xw xwininfo -id "$1" -tree 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'; }
root_id() { xw xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }
managed() { frame=$(frame_of "$1") && [ -n "$frame" ] && [ "$frame" != "$(root_id)" ]; }
place() {
  info=$(xw xwininfo -id "$1" 2>/dev/null) || fail "window $1 is not on the screen"
  left=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  top=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
  right=$((left + $(echo "$info" | sed -n 's/.*Width: *//p')))
  bottom=$((top + $(echo "$info" | sed -n 's/.*Height: *//p')))
}
title_of() { xw xprop -id "$1" WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
window_gone() { ! xw xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Weston's frame of an X window: its shadow 32 pixels wide all round, its
# close button 20 pixels in from the frame's right edge and 13 below its
# top, in the title bar.
close_by_manager() {
  running || fail "the program ended before its window was closed"
  frame=$(frame_of "$1")
  set -- $(xw xwininfo -id "$frame" | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p')
  move_pointer $(($1 + $3 - 32 - 20)) $(($2 + 32 + 13))
  act xdotool click 1
}
