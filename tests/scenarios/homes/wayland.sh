# shellcheck shell=sh disable=SC2154,SC2034,SC2086,SC2046,SC2030,SC2031
# (the variables of run.sh and verbs.sh, set here for them; set -- splits
# the scene graph's numbers on purpose; the environment's subshells are
# meant)
# Linux programs on native Wayland: SDL's Wayland driver, forced, under
# weston's desktop shell nested in the test's Xvfb (weston's x11 backend:
# its output is an X window at the Xvfb's origin, the size of the screen).
# The program sees WAYLAND_DISPLAY and no DISPLAY.
#
# xdotool's input reaches the Xvfb, and weston passes it on to its
# clients: keys as they are, the pointer as relative steps, so the
# desktop lines weston's pointer up with the X pointer first (weston
# keeps its pointer inside its output: a move to one corner and then to
# the other leaves both at the same point) and each move waits until
# weston's pointer is where it was sent. Weston places windows itself: a
# window is the surface id of its xdg_toplevel in weston's scene graph
# (weston-debug, weston started with --debug), which tells its title, its
# program, its client area's place and the stacking. The pictures are the
# composited frames, read from the Xvfb: a cursor theme of transparent
# cursors keeps the pointer out of them, as X11's screenshots have no
# pointer. Any protocol error in weston's log or the program's is a fault.
home_tools='Xvfb weston weston-debug xdotool xwininfo import convert compare'
wayland_socket=zel-wayland runtime=''

home_console() { cat; }
# Weston's seat has a pointer with a wheel; the protocol does not tell the
# number of buttons, and the library says three.
home_mouse() { printf '%s\n' "Mouse supports a wheel." "Mouse supports 3 buttons."; }

# An Xcursor file (little-endian words): one 1x1 image, fully transparent,
# its hot spot at 0,0; every cursor name the programs and the decorations
# ask for is a link to it.
transparent_cursors() {
  mkdir -p "$1"
  {
    printf 'Xcur\020\0\0\0\0\0\001\0\001\0\0\0'
    printf '\002\0\375\377\030\0\0\0\034\0\0\0'
    printf '\044\0\0\0\002\0\375\377\030\0\0\0\001\0\0\0'
    printf '\001\0\0\0\001\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  } >"$1/left_ptr"
  for cursor in default arrow top_left_arrow xterm text ibeam watch wait progress \
    left_ptr_watch crosshair cross hand hand1 hand2 pointer fleur move all-scroll grab \
    grabbing not-allowed no-drop dnd-move dnd-copy dnd-none top_side bottom_side \
    left_side right_side top_left_corner top_right_corner bottom_left_corner \
    bottom_right_corner n-resize s-resize e-resize w-resize ne-resize nw-resize \
    se-resize sw-resize ns-resize ew-resize nesw-resize nwse-resize sb_h_double_arrow \
    sb_v_double_arrow size_ver size_hor size_bdiag size_fdiag size_all col-resize \
    row-resize; do
    ln -s left_ptr "$1/$cursor"
  done
}

cursor_environment() {
  export XCURSOR_PATH="$scratch/icons" XCURSOR_THEME=default XCURSOR_SIZE=24
}

# weston nested in the Xvfb, with the options in $weston_options besides
# (the xwayland home's --xwayland).
weston_options=''
desktop_start() { weston_desktop_start "$1"; }
weston_desktop_start() {
  xvfb_start "$1"
  runtime=$1/runtime
  mkdir -m 0700 "$runtime"
  transparent_cursors "$1/icons/default/cursors"
  (
    export XDG_RUNTIME_DIR="$runtime"
    cursor_environment
    exec weston --backend=x11-backend.so $weston_options --socket="$wayland_socket" \
      --width=1024 --height=768 --idle-time=0 --no-config --debug --log="$1/weston.log"
  ) >"$1/weston-console.log" 2>&1 &
  manager=$!
  wait_for 20 "weston did not show its desktop" desktop_shown
  # The keys reach weston through the X server's focus, which is the
  # pointer's window until someone gives it: weston's output has it, as
  # an X window manager would give it.
  output=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
  [ -n "$output" ] || fail "weston's output window is not on the X screen"
  xdotool windowfocus --sync "$output" || fail "weston's output window did not take the keys"
  steps_to 1023 767
  move_pointer 0 0
}
desktop_shown() { scene | grep -q 'background for output'; }

# The scene graph of weston, as seen by weston-debug.
scene() { XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$wayland_socket weston-debug scene-graph 2>/dev/null; }

# The program's shown toplevels, topmost first, a line each:
# SURFACE LEFT TOP RIGHT BOTTOM TITLE.
toplevels() {
  scene | awk -v pid="$program" '
    /^\tView [0-9]+ \(role xdg_toplevel, PID / {
      line = $0
      sub(/.*PID /, "", line); p = line; sub(/,.*/, "", p)
      s = line; sub(/.*surface ID /, "", s); sub(/,.*/, "", s)
      t = line; sub(/^[^\x27]*\x27/, "", t); sub(/\x27 of .*/, "", t)
      want = (p == pid)
      next
    }
    want && /position:/ {
      gsub(/->/, " "); gsub(/[^0-9-]+/, " ")
      split($0, c, " ")
      print s, c[1], c[2], c[3], c[4], t
      want = 0
    }'
}
# The views of any role whose bottom edge is at ROW and which span the
# columns LEFT to RIGHT: "LEFT TOP RIGHT BOTTOM", a line each.
views_above() {
  scene | awk -v row="$1" -v l="$2" -v r="$3" '
    /position:/ {
      gsub(/->/, " "); gsub(/[^0-9-]+/, " ")
      split($0, c, " ")
      if (c[4] == row && c[1] == l && c[3] == r) print c[1], c[2], c[3], c[4]
    }'
}
# Weston's pointer, "X Y": where its cursor is drawn (the hot spot is 0,0).
weston_pointer() {
  scene | awk '/role wl_pointer-cursor/ { getline; gsub(/->/, " "); gsub(/[^0-9-]+/, " "); split($0, c, " "); print c[1], c[2]; exit }'
}

# steps_to X Y: the X pointer to that point in steps, across and then
# down or up, as a hand goes along a menu's item into its submenu (a
# slant could pass over the next item and open its submenu instead);
# move_pointer X Y: the same, until weston's pointer is there too.
steps_to() {
  eval "$(xdotool getmouselocation --shell)"
  for step in 1 2; do
    xdotool mousemove $((X + ($1 - X) * step / 2)) "$Y" || fail "xdotool could not move the pointer"
  done
  for step in 1 2; do
    xdotool mousemove "$1" $((Y + ($2 - Y) * step / 2)) || fail "xdotool could not move the pointer"
  done
}
pointer_is() { [ "$(weston_pointer)" = "$1 $2" ]; }
# The client whose cursor weston shows is the one with weston's pointer
# focus (each sets its own on entering); the shell's client draws the
# desktop's background.
cursor_of() {
  [ "$(scene | awk '/role wl_pointer-cursor/ { sub(/.*PID /, ""); sub(/,.*/, ""); print; exit }')" = "$1" ]
}
shell_client() { scene | awk '/background for output/ { sub(/.*PID /, ""); sub(/,.*/, ""); print; exit }'; }
move_pointer() {
  steps_to "$1" "$2"
  wait_for 10 "weston's pointer did not follow to $1,$2 (it is at $(weston_pointer))" pointer_is "$1" "$2"
}

window_named() {
  running || fail "the program ended before its window \"$1\" appeared"
  window=$(toplevels | awk -v t="$1" '{ s = $1; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); if ($0 == t) { print s; exit } }')
  [ -n "$window" ]
}
managed() { [ -n "$(toplevels | awk -v s="$1" '$1 == s && $4 > $2 && $5 > $3')" ]; }
# The client area of WINDOW: "LEFT TOP RIGHT BOTTOM".
area_of() { toplevels | awk -v s="$1" '$1 == s { print $2, $3, $4, $5; exit }'; }
place() {
  area=$(area_of "$1")
  [ -n "$area" ] || fail "window $1 is not on the screen"
  set -- $area
  left=$1 top=$2 right=$3 bottom=$4
}
client_size() {
  place "$1"
  echo "$((right - left))x$((bottom - top))"
}
snap() {
  place "$1"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$shot" 2>/dev/null
}

pointer_to() {
  running || fail "the program ended before the pointer went to $2,$3"
  check_faults "the pointer to $2,$3 of window $1"
  place "$1"
  move_pointer $((left + $2)) $((top + $3))
}
click() { pointer_to "$1" "$2" "$3" && act xdotool click "${4:-1}"; }
press_at() { pointer_to "$1" "$2" "$3" && act xdotool mousedown "${4:-1}"; }
release_at() { pointer_to "$1" "$2" "$3" && act xdotool mouseup "${4:-1}"; }

# The decoration's title bar over WINDOW's client area (libdecor's, drawn
# by the program): "LEFT TOP RIGHT BOTTOM", or nothing.
title_bar() {
  place "$1"
  views_above "$top" "$left" "$right" | head -n 1
}
# The title bar's close button: its glyph (light strokes on the dark bar)
# in the bar's right end, a square as high as the bar.
close_button_shows() {
  bar=$(title_bar "$1")
  [ -n "$bar" ] || return 1
  set -- $bar
  size=$(($4 - $2))
  import -window root -crop "${size}x${size}+$(($3 - size))+$2" +repage "$scratch/close.png" 2>/dev/null &&
    [ "$(convert "$scratch/close.png" -threshold 50% -format '%[fx:round(mean*w*h)]' info:)" -gt 10 ]
}
# close_by_manager WINDOW: the decoration's close button; a window without
# one (borderless) is clicked, which gives it the keys (weston activates
# the window clicked, before it passes on the keys that follow), and
# closed with Alt+F4, which weston leaves to the program.
close_by_manager() {
  running || fail "the program ended before its window was closed"
  if [ -z "$(title_bar "$1")" ]; then
    place "$1"
    click "$1" $(((right - left) / 2)) $(((bottom - top) / 2))
    act xdotool key alt+F4
    return
  fi
  wait_for 15 "the decoration of window $1 shows no close button" close_button_shows "$1"
  set -- $(title_bar "$1")
  size=$(($4 - $2))
  move_pointer $(($3 - size / 2)) $(($2 + size / 2))
  act xdotool click 1
}

# activate WINDOW: unless it has the keys (weston gives them to a new
# window), a click on the title bar's left end, until weston has given it
# the keys (the cairo decoration draws an active window's title
# bar in its near-black, an inactive one's grey).
bar_active() {
  bar=$(title_bar "$1")
  [ -n "$bar" ] || return 1
  set -- $bar
  [ "$(import -window root -crop "1x1+$(($1 + 2))+$(($2 + 2))" +repage miff:- 2>/dev/null |
    convert miff:- -format '%[pixel:p{0,0}]' info:)" = "srgb(8,7,6)" ]
}
activate() {
  running || fail "the program ended before its window was activated"
  bar_active "$1" && return
  bar=$(title_bar "$1")
  [ -n "$bar" ] || fail "window $1 has no decoration to activate it by"
  set -- $bar
  move_pointer $(($1 + 4)) $((($2 + $4) / 2))
  act xdotool click 1
  wait_for 15 "weston did not activate window" bar_active "$window"
}

# resize_window WINDOW WIDTH HEIGHT: a corner of the decoration dragged by
# the difference, the corner with room on the output for it (weston puts
# windows anywhere); weston's resize keeps the opposite corner in place.
# The resize begins only when the program, seeing the press on its frame,
# asks weston for it, which a busy program does late: weston then drops
# the request if the button is already up, and resizes by no move that
# came before. So the press waits until the decoration has the pointer
# (its cursor is weston's), and the drag until weston's resize holds the
# pointer (weston gives it to the shell's grab surface, whose cursor it
# then shows).
resize_window() {
  running || fail "the program ended before its window was resized"
  bar=$(title_bar "$1")
  [ -n "$bar" ] || fail "window $1 has no decoration to resize it by"
  place "$1"
  wider=$(($2 - (right - left))) taller=$(($3 - (bottom - top)))
  if [ $((right + 2 + wider)) -lt 1024 ]; then
    from_x=$((right + 2)) to_x=$((right + 2 + wider))
  else
    from_x=$((left - 3)) to_x=$((left - 3 - wider))
  fi
  if [ $((bottom + 2 + taller)) -lt 768 ]; then
    from_y=$((bottom + 2)) to_y=$((bottom + 2 + taller))
  else
    set -- $bar
    from_y=$(($2 - 3)) to_y=$(($2 - 3 - taller))
  fi
  if [ "$to_x" -lt 0 ] || [ "$to_y" -lt 0 ]; then fail "the output has no room to resize the window"; fi
  move_pointer "$from_x" "$from_y"
  wait_for 10 "the decoration of window $1 did not take the pointer at $from_x,$from_y" \
    cursor_of "$program"
  shell=$(shell_client)
  act xdotool mousedown 1
  wait_for 10 "weston did not begin to resize window $1 from $from_x,$from_y" cursor_of "$shell"
  move_pointer "$to_x" "$to_y"
  act xdotool mouseup 1
}

windows_stacked() {
  toplevels | awk -v pattern="^$1\$" '{ s = $1; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); if ($0 ~ pattern) print s }' |
    sed -n '1!G;h;$p'
}
title_of() { toplevels | awk -v s="$1" '$1 == s { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print; exit }'; }
window_gone() { [ -z "$(toplevels | awk -v t="$1" '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); if ($0 == t) print }')" ]; }

home_environment() {
  unset DISPLAY
  export SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="$wayland_socket" XDG_RUNTIME_DIR="$runtime"
  cursor_environment
  # Under the sanitizers, the leaks SDL's Wayland driver and libdecor keep
  # until the process ends are left out besides the usual ones.
  if [ -n "${LSAN_OPTIONS:-}" ]; then
    cat "$scenarios/../lsan.supp" "$scenarios/../lsan-wayland.supp" >"$scratch/lsan.supp"
    export LSAN_OPTIONS="suppressions=$scratch/lsan.supp:print_suppressions=0"
  fi
}

# A protocol error in weston's log or in the program's messages.
home_faults() {
  grep -h -e 'error in client communication' -e 'protocol error' "$scratch/weston.log" 2>/dev/null | head -n 3
  grep -h -e 'wl_display@[0-9]*: error' -e 'Protocol error' "$work/stderr.txt" 2>/dev/null | head -n 3
}
