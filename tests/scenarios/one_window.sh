# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# One window and no timer (tests/probes/one_window_probe.cpp): nothing but
# the window system wakes the loop. The program must end when its window
# goes, closed by the window manager, and in a second run destroyed by the
# program's own keyboard handler.
teal() { snap "$1" && [ "$(count '#008080' "$shot")" -gt 15000 ]; }

start_program
wait_window "One Window"
wait_for 20 "the window does not show its colour" teal "$window"
close_by_manager "$window"
expect_end "the program did not end when the window manager closed its window"
expect_console "loop 1" "freed 0"
traced "handler create 1 0" || fail "the close request did not reach the creation handler"

start_program
wait_window "One Window"
wait_for 20 "the window does not show its colour" teal "$window"
activate "$window"
keys x
expect_end "the program did not end when its keyboard handler destroyed its window"
expect_console "loop 1" "freed 0"
traced "zelDestroyWindow 1 1" || fail "the keyboard handler did not destroy the window"
traced "handler create 1 0" && fail "the window was closed by a close request, not by the key"
expect_freed
