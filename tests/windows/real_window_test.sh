#!/bin/sh
# images in a real window, on an X server of its own under openbox, driven
# by xdotool as a person would:
#   a right click opens the pop-up menu, the mouse chooses Scene/Scene 2,
#   the keys (Down Down Return Return) choose Scene/Scene 1 again, the mouse
#   chooses Control/Screenshot, and the window manager closes the window.
# Each step is checked by its effect: the window's pixels (import -window),
# the screenshot file, the exit status and the console. Every wait is a
# bounded wait for a state.
#
#   real_window_test.sh COMMAND...   (e.g. wine-run.sh images.exe)
#
# The textures are solid colours, so that each scene is told by its pixels:
# scene 1 shows faces of the others, scene 2 only texture 5's magenta.
set -eu
# shellcheck source=tests/windows/x_desktop.sh
. "$(dirname "$0")/x_desktop.sh"
if [ $# -lt 1 ]; then
  echo "usage: real_window_test.sh COMMAND..." >&2
  exit 2
fi
for tool in Xvfb openbox xdotool xwininfo wmctrl import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "real_window_test: $tool is not installed" >&2
    exit 2
  fi
done

scratch=$(mktemp -d)
xvfb='' manager='' program='' passed=''
# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  x_desktop_stop
  # A failed run keeps its screenshots and trace for a look.
  if [ -n "$passed" ]; then rm -rf "$scratch"; else echo "real_window_test: kept $scratch" >&2; fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "real_window_test: FAILED: $*" >&2
  for log in "$scratch"/*.log "$scratch"/work/stderr.txt; do
    [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# act COMMAND...: one input to the running program; a failure says which.
act() {
  kill -0 "$program" 2>/dev/null || fail "the program ended before: $*"
  "$@" || fail "$* failed"
}

x_desktop_start "$scratch"

work=$scratch/work
mkdir -p "$work/textures"
solid() { convert -size 16x16 "xc:$1" -type TrueColor "$2"; }
solid '#ff0000' "BMP3:$work/textures/texture1.bmp"
solid '#0000ff' "BMP3:$work/textures/texture2.bmp"
solid '#ffff00' "BMP3:$work/textures/texture3.bmp"
solid '#00ffff' "BMP3:$work/textures/texture4.bmp"
solid '#ff00ff' "TGA:$work/textures/texture5.tga"
solid '#ffffff' "BMP3:$work/textures/wall2.bmp"

(cd "$work" && ZEL_TRACE=trace.txt exec "$@" >stdout.txt 2>stderr.txt) &
program=$!

traced() { grep -qxF "$1" "$work/trace.txt" 2>/dev/null; }
traced_count() { grep -cxF "$1" "$work/trace.txt" 2>/dev/null || true; }
window=
find_window() {
  kill -0 "$program" 2>/dev/null || fail "the program ended before its window appeared"
  window=$(xdotool search --onlyvisible --name '^Images$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
wait_for 60 "the Images window did not appear" find_window
wait_for 30 "the window manager does not manage the window" \
  sh -c "xprop -id $window _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE"

# The client area taken once, and the number of its pixels near a colour;
# each check below reads one picture.
shot=$scratch/window.png
snap() { import -window "$window" "$shot" 2>/dev/null; }
count() {
  convert "$2" -alpha off -fuzz 12% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
# Scene 1: a face of another texture on show (the turning cube may show
# as few as two faces, one of them magenta).
shows_scene1() {
  for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff'; do
    [ "$(count "$colour" "$1")" -lt 1000 ] || return 0
  done
  return 1
}
scene1() { snap && shows_scene1 "$shot"; }
# Scene 2: magenta and none of the others.
scene2() {
  snap || return 1
  [ "$(count '#ff00ff' "$shot")" -gt 1000 ] || return 1
  for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff'; do
    [ "$(count "$colour" "$shot")" -lt 20 ] || return 1
  done
}
wait_for 30 "scene 1 is not on the screen" scene1
left=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
top=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
# The screen's colour at a point of the client area.
colour_at() {
  import -window root -crop "1x1+$((left + $1))+$((top + $2))" "$scratch/point.png" 2>/dev/null &&
    convert "$scratch/point.png" -format '%[pixel:p{0,0}]' info:
}
# A menu panel shows its background at a point (the menu is open), or its
# highlight (the item there is lit).
panel_at() { [ "$(colour_at "$1" "$2")" = "srgb(248,248,247)" ]; }
lit_at() { [ "$(colour_at "$1" "$2")" = "srgb(53,132,228)" ]; }

# The pop-up opens at the pointer, its items 24 pixels high from 5 below
# it, its panel from x = 20; a submenu opens beside its item, level with
# it, once the pointer rests on the item or Return opens it. Its panel
# starts 40 pixels left of sub_x, its check marks 10 pixels in from there.
open_menu() {
  opened=$(traced_count "menu opened 1 20 20")
  act xdotool mousemove --window "$window" 20 20 click 3
  wait_for 15 "a right click did not open the menu" \
    sh -c "[ \$(grep -cxF 'menu opened 1 20 20' '$work/trace.txt') -gt $opened ]"
}
control_y=37 scene_y=61 sub_x=200

# The mouse: Scene, then its second entry.
open_menu
act xdotool mousemove --window "$window" 60 $scene_y
wait_for 15 "the Scene submenu did not open" panel_at $((sub_x - 30)) $((scene_y + 24))
act xdotool mousemove --window "$window" $sub_x $((scene_y + 24)) click 1
wait_for 15 "Scene 2 was not chosen" traced "handler menu 1 3 11"
wait_for 30 "scene 2 is not on the screen" scene2

# The keys, each once its menu shows the one before: Down lights Control,
# Down Scene, Return opens the submenu on Scene 1, Return chooses it.
open_menu
wait_for 15 "the menu is not on the screen" panel_at 30 $control_y
act xdotool key Down
wait_for 15 "Down did not light Control" lit_at 30 $control_y
act xdotool key Down
wait_for 15 "Down did not light Scene" lit_at 30 $scene_y
act xdotool key Return
wait_for 15 "Return did not open Scene on Scene 1" lit_at $((sub_x + 80)) $scene_y
act xdotool key Return
wait_for 15 "the keys did not choose Scene 1" traced "handler menu 1 3 10"
wait_for 30 "scene 1 is not back on the screen" scene1

# Control/Screenshot writes the next frame to screen1.tga: scene 1 again.
open_menu
act xdotool mousemove --window "$window" 60 $control_y
wait_for 15 "the Control submenu did not open" panel_at $((sub_x - 30)) $control_y
act xdotool mousemove --window "$window" $sub_x $control_y click 1
wait_for 15 "Screenshot was not chosen" traced "handler menu 1 2 1"
wait_for 15 "no screen1.tga was written" test -s "$work/screen1.tga"
size=$(convert "$work/screen1.tga" -format '%wx%h' info:)
[ "$size" = 300x300 ] || fail "screen1.tga is $size, not 300x300"
convert "$work/screen1.tga" "$scratch/screen1.png"
# One frame may show little more than one face: the file shows the cube
# in the textures' colours.
cube=0
for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff' '#ff00ff'; do
  cube=$((cube + $(count "$colour" "$scratch/screen1.png")))
done
[ "$cube" -gt 5000 ] || fail "screen1.tga does not show the cube ($cube pixels of it)"

# The window manager closes the window: the program ends with 0 and has
# said nothing.
act wmctrl -i -c "$window"
ended() { ! kill -0 "$program" 2>/dev/null; }
wait_for 30 "the program did not end when its window was closed" ended
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with $status"
[ ! -s "$work/stdout.txt" ] || fail "the program wrote: $(cat "$work/stdout.txt")"
traced "zelFreeContext 1" || fail "the context was not freed at the end"
passed=1
echo "real_window_test: passed"
