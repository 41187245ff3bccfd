# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# bufferedfont: the window shows the text block and the three fonts of its
# frame test; made larger by the window manager, it shows the same picture
# in its bottom-left corner and black elsewhere; the window manager closes
# it, and the program ends with 0, having said nothing.
frames=$scenarios/../programs/frames/bufferedfont
start_program
wait_window "Buffered Font"
buffered=$window
wait_for 20 "the window does not show the text of the frame test" \
  looks_like "$buffered" "$frames/bufferedfont.png"

resize_window "$buffered" 520 300
wait_traced "the window manager's new size did not reach the reshape handler" \
  "handler reshape 1 520 300"
corner=$scratch/corner.png
pinned() {
  snap "$buffered" || return 1
  [ "$(convert "$shot" -format '%wx%h' info:)" = 520x300 ] || return 1
  convert "$shot" -crop 400x200+0+100 +repage "$corner" || return 1
  off=$(compare -metric AE -fuzz 6% "$corner" "$frames/bufferedfont.png" null: 2>&1) || true
  [ "$off" -le 80 ] 2>/dev/null || return 1
  # Nothing above the text nor right of it.
  [ "$(convert "$shot" -crop 520x100+0+0 +repage -format '%[fx:maxima]' info:)" = 0 ] &&
    [ "$(convert "$shot" -crop 120x300+400+0 +repage -format '%[fx:maxima]' info:)" = 0 ]
}
wait_for 20 "the larger window does not show the text in its bottom-left corner" pinned

close_by_manager "$buffered"
expect_end "the program did not end when its window was closed"
expect_console
expect_freed
