# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# multiwindow: six windows, "Zel 1" to "Zel 6", each showing its grey and
# its number as in its frame test; the window manager closes them one by
# one, the topmost first (so that the one checked is never covered by
# another): each close takes that window alone, and the program runs on
# until the sixth, then ends with 0, having said nothing.
frames=$scenarios/../programs/frames/multiwindow
start_program
for number in 1 2 3 4 5 6; do wait_window "Zel $number"; done

# The program's windows still shown, bottom first, as the window manager
# stacks them; and the number in a window's title.
stacked() { windows_stacked 'Zel [1-6]'; }
number_of() { title_of "$1" | sed -n 's/^Zel \([1-6]\)$/\1/p'; }
gone() { window_gone "Zel $1"; }

closed=0
while [ "$closed" -lt 6 ]; do
  top_window=$(stacked | tail -n 1)
  [ -n "$top_window" ] || fail "only $closed windows were closed, but none is left on the screen"
  number=$(number_of "$top_window")
  wait_for 20 "window $number does not show its grey and number" \
    looks_like "$top_window" "$frames/multiwindow-$number.png"
  close_by_manager "$top_window"
  wait_traced "window $number's close did not reach the creation handler" "handler create $number 0"
  wait_for 20 "window $number did not go when it was closed" gone "$number"
  closed=$((closed + 1))
  left_open=$(stacked | wc -l)
  [ "$left_open" -eq $((6 - closed)) ] ||
    fail "$left_open windows are left after $closed closes, not $((6 - closed))"
  [ "$closed" -eq 6 ] || running || fail "the program ended after $closed of its six windows closed"
done
expect_end "the program did not end when its last window was closed"
expect_console
expect_freed
