# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# keymouse: the console says what the pointer devices can do; the pointer,
# a held button and keys (a letter typed with the right Shift held) reach
# its lines, which turn green while the button is held; the window manager
# closes the window. The lines are read from the trace (the text each
# zelDrawFont drew, at its raster position) and their colour from the
# window's pixels.
start_program
wait_window "Key Mouse Demo"
keymouse=$window
# A line drawn with that text, anywhere (the raster position before it).
drew() { trace_shows "\"$1\""; }
wait_for 20 "no frame was drawn" trace_shows "zelDrawFont 1 1 3 1 "

# The window is 200 pixels high: the pointer's line sits at 200 - 40.
pointer_to "$keymouse" 30 40
wait_for 20 "the pointer's line is not at the pointer" trace_shows 'zelDrawFont 1 1 30 160 "30x40"'

# Text pixels of a colour: the lines' glyphs are anti-aliased, so count
# their cores.
lines_in() { snap "$keymouse" && [ "$(count "$1" "$shot")" -gt 150 ]; }
none_in() { snap "$keymouse" && [ "$(count "$1" "$shot")" -lt 5 ]; }
wait_for 20 "the lines are not white" lines_in '#ffffff'
press_at "$keymouse" 150 90
wait_for 20 "the press is not in the mouse line" drew "mouse: down:150x90 up:0x0"
wait_for 20 "the lines are not green while the button is held" lines_in '#00ff00'
none_in '#ffffff' || fail "white lines while the button is held"
release_at "$keymouse" 170 100
wait_for 20 "the release is not in the mouse line" drew "mouse: down:150x90 up:170x100"
wait_for 20 "the lines are not white again after the release" lines_in '#ffffff'

# Real keys, by their places: the right Shift, asked of the window system
# while it is held, and the letter b, typed with it.
activate "$keymouse"
key_down shift_r
wait_for 20 "the right Shift is not in the system key line" drew "system key: RShift state:1"
key_down b
wait_for 20 "the letter is not in the key line" drew "key: B state:1"
key_up b
key_up shift_r
wait_for 20 "the letter's release is not in the key line" drew "key: B state:0"
wait_for 20 "the Shift's release is not in the system key line" drew "system key: Shift state:0"

close_by_manager "$keymouse"
expect_end "the program did not end when its window was closed"
expect_printed "$(home_mouse)"
expect_freed
