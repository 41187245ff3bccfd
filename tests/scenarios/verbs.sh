# shellcheck shell=sh disable=SC2034,SC2154 # xvfb, manager and the results are the scenarios'; name is run.sh's
# The verbs the real-window scenarios are written in, sourced by run.sh.
# Every home runs on an X server of the test's own (x_desktop.sh), driven
# by xdotool and read by ImageMagick's import. The verbs here are those of
# an X desktop with a window manager (x11, wine); a home file (homes/*.sh),
# sourced after this one, says how its programs differ as seen from
# outside (home_console: the filter that makes the console's lines,
# home_mouse: the console lines of the pointer devices keymouse reports)
# and may redefine any verb: the desktop (desktop_start, home_tools), the
# program's environment (home_environment), how a window is found, placed,
# pictured, pointed at, resized, activated and closed, and the faults its
# logs show (home_faults).
#
# The program runs in $work with its call trace in $work/trace.txt; a
# verb that drives it first checks that it still runs, and a failed step
# ends the scenario with the step's words and the program's logs.

scratch='' work='' xvfb='' manager='' program='' passed='' command_line=''
shot='' window='' left=0 top=0

# shellcheck disable=SC2317 # run by the traps below
scenario_finish() {
  status=$?
  trap - EXIT INT TERM HUP
  x_desktop_stop
  if [ -n "$passed" ]; then rm -rf "$scratch"; else echo "$name: kept $scratch" >&2; fi
  exit "$status"
}

fail() {
  echo "$name: FAILED: $*" >&2
  for log in "$work/stdout.txt" "$work/stderr.txt" "$scratch"/*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
  done
  [ -s "$work/trace.txt" ] && { echo "--- the trace's last lines" >&2; tail -n 25 "$work/trace.txt" >&2; }
  exit 1
}

# The desktop a home runs its programs on, the tools it needs, what the
# program's environment adds, and the faults its logs show beyond the
# program's own (none here: a message that is not a line).
home_tools='Xvfb openbox xdotool xwininfo xprop wmctrl import convert'
desktop_start() { x_desktop_start "$1"; }
home_environment() { :; }
home_faults() { :; }

# scenario_begin COMMAND...: the tools, a scratch folder, the desktop.
scenario_begin() {
  for tool in $home_tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$name: $tool is not installed" >&2
      exit 2
    fi
  done
  # The program runs in $work: a relative path of its command is made whole.
  for arg; do
    case $arg in /*) ;; */*) [ -e "$arg" ] && arg=$(pwd)/$arg ;; esac
    command_line="$command_line '$(printf %s "$arg" | sed "s/'/'\\\\''/g")'"
  done
  # The program takes the test's display, and plays no script: what the
  # caller's environment may hold for other runs goes.
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER ZEL_HEADLESS ZEL_SCRIPT ZEL_RECORD ZEL_TRACE
  scratch=$(mktemp -d)
  work=$scratch/work
  mkdir -p "$work"
  shot=$scratch/window.png
  trap scenario_finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  desktop_start "$scratch"
}

# check_faults [STEP]: fails on a fault the home's logs show, before STEP.
check_faults() {
  faults=$(home_faults)
  [ -z "$faults" ] || fail "the logs show a fault${1:+ before: $1}: $faults"
}

scenario_passed() {
  check_faults
  passed=1
  echo "$name: passed"
}

# start_program: the command in $work, its console in files.
start_program() {
  (cd "$work" && export ZEL_TRACE=trace.txt && home_environment && eval "exec $command_line" >stdout.txt 2>stderr.txt) &
  program=$!
}
running() { kill -0 "$program" 2>/dev/null; }
ended() { ! running; }

# act COMMAND...: one input to the running program; a failure says which.
act() {
  running || fail "the program ended before: $*"
  check_faults "$*"
  "$@" || fail "$* failed"
}

# The trace: a whole line, how many times it came, or a part of a line.
traced() { grep -qxF "$1" "$work/trace.txt" 2>/dev/null; }
traced_count() { grep -cxF "$1" "$work/trace.txt" 2>/dev/null || true; }
trace_shows() { grep -qF "$1" "$work/trace.txt" 2>/dev/null; }
# wait_traced WHAT LINE: until the trace has that whole line.
wait_traced() { wait_for 20 "$1" traced "$2"; }

# wait_window TITLE: the shown window of that title, once the window
# manager manages it, in $window with its client area's place in $left
# and $top. Fails at once when the program ended before.
window_named() {
  running || fail "the program ended before its window \"$1\" appeared"
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
managed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q _NET_WM_ACTION_CLOSE; }
wait_window() {
  wait_for 60 "the window \"$1\" did not appear" window_named "$1"
  wait_for 30 "the window manager does not manage \"$1\"" managed "$window"
  place "$window"
}
place() {
  left=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
  top=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
}
# client_size WINDOW: "WIDTHxHEIGHT" of the client area.
client_size() {
  xwininfo -id "$1" | sed -n 's/.*Width: *//p; s/.*Height: *//p' | paste -sd x -
}
# The window manager's active window is WINDOW (an id as xdotool prints it).
active() {
  [ "$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# *//p')" = "$(printf '0x%x' "$1")" ]
}
# activate WINDOW: asks the window manager and waits until it is active,
# so that keys go to it.
activate() {
  act wmctrl -i -a "$1"
  wait_for 15 "the window manager did not activate window $1" active "$1"
}

# The pictures. snap WINDOW: the window's client area into $shot. count
# COLOUR FILE: the pixels of FILE near COLOUR. colour_at X Y: the screen's
# colour at a point of the client area last placed.
snap() { import -window "$1" "$shot" 2>/dev/null; }
count() {
  convert "$2" -alpha off -fuzz 12% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
# count_in COLOUR FILE X Y WIDTH HEIGHT: the same in a part of FILE.
count_in() {
  convert "$2" -crop "${5}x${6}+${3}+${4}" +repage miff:- | count "$1" miff:-
}
colour_at() {
  import -window root -crop "1x1+$((left + $1))+$((top + $2))" "$scratch/point.png" 2>/dev/null &&
    convert "$scratch/point.png" -format '%[pixel:p{0,0}]' info:
}

# The pointer and the keys, at client coordinates of WINDOW: a move, a
# click (button 1 unless told), a button pressed or released there.
pointer_to() { act xdotool mousemove --window "$1" "$2" "$3"; }
click() { act xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
press_at() { act xdotool mousemove --window "$1" "$2" "$3" mousedown "${4:-1}"; }
release_at() { act xdotool mousemove --window "$1" "$2" "$3" mouseup "${4:-1}"; }
keys() { act xdotool key "$@"; }
# key_down NAME, key_up NAME: a key held or let go, named by its place on
# the keyboard, as xdotool's keycode (for a keysym xdotool may hold a Shift
# of its own): shift_r the right Shift, b the letter b.
keycode_of() {
  case $1 in
    shift_r) echo 62 ;;
    b) echo 56 ;;
    *) fail "no keycode for the key $1" ;;
  esac
}
key_down() { code=$(keycode_of "$1") && act xdotool keydown "$code"; }
key_up() { code=$(keycode_of "$1") && act xdotool keyup "$code"; }

# resize_window WINDOW WIDTH HEIGHT: the window manager gives the client
# area that size, as a person dragging its frame would.
resize_window() { act xdotool windowsize "$1" "$2" "$3"; }

# close_by_manager WINDOW: the window manager's close, as its close button
# does.
close_by_manager() { act wmctrl -i -c "$1"; }

# The program's windows of a title that matches the basic regular
# expression PATTERN, still shown, bottom first, as the window manager
# stacks them (windows_stacked); a window's title (title_of); no shown
# window has the title TITLE (window_gone).
windows_stacked() {
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'); do
    xprop -id "$id" WM_NAME 2>/dev/null | grep -q "\"$1\"\$" && printf '%d\n' "$id"
  done
}
title_of() { xprop -id "$1" WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# expect_end WHAT: the program ends, with status 0.
expect_end() {
  wait_for 30 "$1" ended
  check_faults "the end"
  status=0
  wait "$program" || status=$?
  program=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
# expect_console LINE...: the program printed exactly these lines (none:
# nothing at all).
expect_console() {
  expect_printed "$(for line; do printf '%s\n' "$line"; done)"
}
# expect_printed TEXT: the same for lines in one text.
expect_printed() {
  printed=$(home_console <"$work/stdout.txt")
  [ "$printed" = "$1" ] || fail "the console says \"$printed\", not \"$1\""
}
expect_freed() {
  traced "zelFreeContext 1" || fail "the context was not freed at the end"
}

# looks_like WINDOW BASELINE: the client area shows the picture BASELINE
# (a frame test's baseline of the same frame): the same size, and at most
# one pixel in a thousand off by more than a shade (edges that the
# window's own rasterisation may smooth otherwise).
looks_like() {
  snap "$1" || return 1
  [ "$(convert "$shot" -format '%wx%h' info:)" = "$(convert "$2" -format '%wx%h' info:)" ] || return 1
  off=$(compare -metric AE -fuzz 6% "$shot" "$2" null: 2>&1) || true
  case $off in '' | *[!0-9]*) return 1 ;; esac
  [ "$off" -le "$(convert "$2" -format '%[fx:floor(w*h/1000)]' info:)" ]
}
