#!/bin/sh
# images' pop-up menu on native Wayland, in a real compositor with a real
# seat: weston's X11 backend nested in a private Xvfb, driven by xdotool
# through weston and read from the Xvfb's screen.
#
#   images_menu.sh IMAGES
#
# A right click opens the menu as a pop-up of the window (no protocol
# error), its pixels show; the mouse chooses Scene/Scene 2, the keys
# (Down Down Return Return) Scene/Scene 1, also after a right button
# let go on the open menu; a press on another client
# dismisses the menu; in the maximized window a menu at the output's
# corner is kept on it; Control/Exit ends the program with status 0.
set -eu
if [ $# -ne 1 ]; then
  echo "usage: images_menu.sh IMAGES" >&2
  exit 2
fi
images_program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
name="images' menu on Wayland"
for tool in Xvfb weston xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$name: $tool is not installed" >&2
    exit 2
  fi
done

scratch=$(mktemp -d)
work=$scratch/work
runtime=$scratch/runtime
mkdir -p "$work" "$runtime"
chmod 700 "$runtime"
xvfb='' compositor='' program='' passed=''

# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  for pid in $program $compositor $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$passed" ]; then rm -rf "$scratch"; else echo "$name: kept $scratch" >&2; fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "$name: FAILED: $*" >&2
  import -window root "$scratch/failed.png" 2>/dev/null || true
  for log in "$work/stdout.txt" "$work/stderr.txt" "$scratch/weston.log"; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  [ -s "$work/trace.txt" ] && { echo "--- the trace's last lines" >&2; tail -n 20 "$work/trace.txt" >&2; }
  exit 1
}

# shellcheck source=tests/scenarios/x_desktop.sh
. "$(dirname "$0")/../scenarios/x_desktop.sh"

# The X server, and weston on it: its output is a 1024 x 768 X window at
# the X screen's origin, so the X screen shows what weston composites.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
wait_for 10 "Xvfb did not start" test -s "$scratch/display"
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY XDG_RUNTIME_DIR="$runtime"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER ZEL_HEADLESS ZEL_SCRIPT ZEL_RECORD ZEL_TRACE
weston --backend=x11-backend.so --socket=zel-test --width=1024 --height=768 --idle-time=0 \
  --no-config >"$scratch/weston.log" 2>&1 &
compositor=$!
wait_for 20 "weston did not start" test -S "$runtime/zel-test"

# The textures are solid colours (as in the X11 scenario), so that each
# scene is told by its pixels.
mkdir -p "$work/textures"
solid() { convert -size 16x16 "xc:$1" -type TrueColor "$2"; }
solid '#ff0000' "BMP3:$work/textures/texture1.bmp"
solid '#0000ff' "BMP3:$work/textures/texture2.bmp"
solid '#ffff00' "BMP3:$work/textures/texture3.bmp"
solid '#00ffff' "BMP3:$work/textures/texture4.bmp"
solid '#ff00ff' "TGA:$work/textures/texture5.tga"
solid '#ffffff' "BMP3:$work/textures/wall2.bmp"

# The pointer waits above weston's panel, out of the picture: weston draws
# it into its frames, and its black outline would join the black of the
# client area looked for below.
xdotool mousemove 256 192 mousemove 0 0 || fail "the pointer could not be moved"

# The program on Wayland alone. Under the leak checker, SDL's Wayland
# driver's own blocks are no fault of the library's (tests/lsan-wayland.supp).
cat "$(dirname "$0")/../lsan.supp" "$(dirname "$0")/../lsan-wayland.supp" >"$scratch/lsan.supp"
(cd "$work" && exec env -u DISPLAY WAYLAND_DISPLAY=zel-test SDL_VIDEODRIVER=wayland \
  LSAN_OPTIONS="suppressions=$scratch/lsan.supp:print_suppressions=0" \
  ZEL_TRACE=trace.txt "$images_program" >stdout.txt 2>stderr.txt) &
program=$!
running() { kill -0 "$program" 2>/dev/null; }
act() {
  running || fail "the program ended before: $*"
  "$@" || fail "$* failed"
}
traced() { grep -qxF "$1" "$work/trace.txt" 2>/dev/null; }
traced_count() { grep -cxF "$1" "$work/trace.txt" 2>/dev/null || true; }

# The screen, and what is on it.
shot=$scratch/screen.png
snap() { import -window root "$shot" 2>/dev/null; }
colour_at() {
  import -window root -crop "1x1+$1+$2" "$scratch/point.png" 2>/dev/null &&
    convert "$scratch/point.png" -format '%[pixel:p{0,0}]' info:
}
panel_at() { [ "$(colour_at "$1" "$2")" = "srgb(248,248,247)" ]; }
lit_at() { [ "$(colour_at "$1" "$2")" = "srgb(53,132,228)" ]; }
count() {
  convert "$2" -alpha off -fuzz 12% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}

# Weston places the window itself: it is the black 300 x 300 client area
# below weston's panel (the cube turns inside it).
window_seen() {
  running || fail "the program ended before its window appeared"
  snap || return 1
  box=$(convert "$shot" -crop 1024x728+0+40 +repage -alpha off -fill white +opaque '#000000' \
    -fill black -opaque '#000000' -negate -format '%@' info: 2>/dev/null)
  case $box in 300x300+*) ;; *) return 1 ;; esac
  box=${box#300x300+}
  win_x=${box%+*} win_y=$((${box#*+} + 40))
}
wait_for 60 "the window did not appear" window_seen

# Weston's X11 backend follows the X pointer's motion in relative steps:
# the pointer goes to the corner first, which lines the two up, then to
# the point in a few steps.
pointer_x=0 pointer_y=0
pointer_to() {
  act xdotool mousemove 0 0
  sleep 0.05
  for step in 1 2 3 4; do
    act xdotool mousemove $(($1 * step / 4)) $(($2 * step / 4))
    sleep 0.05
  done
  pointer_x=$1 pointer_y=$2
}
# glide_to X Y: across, then down or up, in steps, so that the pointer
# crosses no menu row but the one it is on and the one it goes to.
glide_to() {
  from_x=$pointer_x from_y=$pointer_y
  for step in 1 2 3 4; do
    act xdotool mousemove $((from_x + ($1 - from_x) * step / 4)) "$from_y"
    sleep 0.05
  done
  for step in 1 2 3 4; do
    act xdotool mousemove "$1" $((from_y + ($2 - from_y) * step / 4))
    sleep 0.05
  done
  pointer_x=$1 pointer_y=$2
}

# The menu opens at a right click 60, 60 into the window. Its client
# coordinates, from the trace, give the client area's place for good.
open_x=$((win_x + 60)) open_y=$((win_y + 60))
open_menu() {
  pointer_to $open_x $open_y
  opened=$(traced_count "menu opened 1 60 60")
  act xdotool click 3
  wait_for 15 "a right click did not open the menu" \
    sh -c "[ \$(grep -cxF 'menu opened 1 60 60' '$work/trace.txt') -gt $opened ]"
  wait_for 15 "the menu is not on the screen" panel_at $((open_x + 10)) $((open_y + 17))
}
# Rows of the top panel and the submenus' column, from the opening point
# (the X11 scenario's layout).
control_y=$((open_y + 17)) scene_y=$((open_y + 41)) sub_x=$((open_x + 180))
# Each submenu is told by its lit row and its height: Scene's has two
# entries, Control's reaches down to Exit.
scene_open() {
  lit_at $((open_x + 10)) $scene_y && panel_at $((sub_x - 30)) $((scene_y + 24)) &&
    ! panel_at $((sub_x - 30)) $((scene_y + 72))
}
control_open() {
  lit_at $((open_x + 10)) $control_y && panel_at $((sub_x - 30)) $((control_y + 171))
}

# The mouse: Scene, then its second entry.
open_menu
glide_to $((open_x + 40)) $scene_y
wait_for 15 "the Scene submenu did not open" scene_open
glide_to $sub_x $scene_y
glide_to $sub_x $((scene_y + 24))
act xdotool click 1
wait_for 20 "Scene 2 was not chosen" traced "handler menu 1 3 11"
scene2() {
  snap || return 1
  convert "$shot" -crop "300x300+$win_x+$win_y" +repage "$scratch/client.png"
  [ "$(count '#ff00ff' "$scratch/client.png")" -gt 1000 ] || return 1
  [ "$(count '#ff0000' "$scratch/client.png")" -lt 20 ]
}
wait_for 30 "scene 2 is not on the screen" scene2

# A slow right click: the button held until the menu shows, and let go on
# it, where the release goes to the pop-up and not to the window. The menu
# stays open, Escape closes it, and the next right click (below) opens it
# again.
pointer_to $open_x $open_y
opened=$(traced_count "menu opened 1 60 60")
act xdotool mousedown 3
wait_for 15 "a right press did not open the menu" \
  sh -c "[ \$(grep -cxF 'menu opened 1 60 60' '$work/trace.txt') -gt $opened ]"
wait_for 15 "the menu is not on the screen" panel_at $((open_x + 10)) $((open_y + 17))
glide_to $((open_x + 10)) $((open_y + 2))
act xdotool mouseup 3
closed=$(traced_count "menu closed 1")
act xdotool key Escape
wait_for 15 "Escape did not close the menu" \
  sh -c "[ \$(grep -cxF 'menu closed 1' '$work/trace.txt') -gt $closed ]"

# The keys, each once its menu shows the one before.
open_menu
act xdotool key Down
wait_for 15 "Down did not light Control" lit_at $((open_x + 10)) $control_y
act xdotool key Down
wait_for 15 "Down did not light Scene" lit_at $((open_x + 10)) $scene_y
act xdotool key Return
wait_for 15 "Return did not open Scene on Scene 1" lit_at $((sub_x + 80)) $scene_y
act xdotool key Return
wait_for 20 "the keys did not choose Scene 1" traced "handler menu 1 3 10"

# A press on the desktop (weston's own client) dismisses the menu: it
# closes, with no choice made.
open_menu
chosen=$(grep -c '^handler menu' "$work/trace.txt" || true)
closed=$(traced_count "menu closed 1")
glide_to 900 700
act xdotool click 1
wait_for 15 "the compositor's dismissal did not close the menu" \
  sh -c "[ \$(grep -cxF 'menu closed 1' '$work/trace.txt') -gt $closed ]"
wait_for 15 "the menu is still on the screen" sh -c "! { $(command -v import) -window root \
  -crop 1x1+$((open_x + 10))+$((open_y + 17)) '$scratch/gone.png' 2>/dev/null &&
  [ \"\$(convert '$scratch/gone.png' -format '%[pixel:p{0,0}]' info:)\" = 'srgb(248,248,247)' ]; }"
[ "$(grep -c '^handler menu' "$work/trace.txt" || true)" = "$chosen" ] ||
  fail "the press that dismissed the menu chose an entry"

# Maximized, the window lies on the output, so a menu opened at the
# output's corner is kept on it: the top panel (140 x 82) opens left of
# and above the pointer, whole, and the keys walk it to Control/Restore (Down, Right opens Control on
# Screenshot, Down to Maximize, Minimize, Restore, Return).
open_menu
glide_to $((open_x + 40)) $control_y
wait_for 15 "the Control submenu did not open" control_open
glide_to $sub_x $control_y
glide_to $sub_x $((control_y + 33))
act xdotool click 1
wait_for 20 "Maximize was not chosen" traced "handler menu 1 2 3"
maximized() { grep '^handler reshape 1 ' "$work/trace.txt" | tail -n 1 | grep -qv ' 300 300$'; }
wait_for 20 "the window was not maximized" maximized
pointer_to 1010 755
corner_opened=$(grep -c '^menu opened 1 ' "$work/trace.txt" || true)
act xdotool click 3
wait_for 15 "a right click at the corner did not open the menu" \
  sh -c "[ \$(grep -c '^menu opened 1 ' '$work/trace.txt') -gt $corner_opened ]"
on_output() {
  snap || return 1
  [ "$(convert "$shot" -crop 140x82+870+673 +repage miff:- | count '#f8f8f7' miff:-)" -gt 9000 ]
}
wait_for 15 "the menu at the corner is not on the output" on_output
act xdotool key Down Right Down Down Down
act xdotool key Return
wait_for 20 "the keys did not choose Restore" traced "handler menu 1 2 5"
restored() { grep '^handler reshape 1 ' "$work/trace.txt" | tail -n 1 | grep -q ' 300 300$'; }
wait_for 20 "the window was not restored" restored
# The pointer waits above weston's panel, out of the picture.
act xdotool mousemove 0 0
wait_for 60 "the restored window did not appear" window_seen
open_x=$((win_x + 60)) open_y=$((win_y + 60))
control_y=$((open_y + 17)) scene_y=$((open_y + 41)) sub_x=$((open_x + 180))

# Control/Exit (the last entry of the Control submenu) ends the program.
open_menu
glide_to $((open_x + 40)) $control_y
wait_for 15 "the Control submenu did not open" control_open
glide_to $sub_x $control_y
glide_to $sub_x $((control_y + 171))
act xdotool click 1
wait_for 30 "Exit did not end the program" sh -c "! kill -0 $program 2>/dev/null"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
traced "zelFreeContext 1" || fail "the context was not freed at the end"

# No protocol error, on either side.
if grep -qiE 'error in client communication|protocol error' "$scratch/weston.log" \
  "$work/stderr.txt"; then
  fail "a protocol error was logged"
fi
passed=1
echo "$name: passed"
