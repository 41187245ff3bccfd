# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# template: the window shows the white triangle and square of its frame
# test; the window manager makes it wider, and the square stays square;
# the window manager closes it, and the program ends with 0, having said
# nothing.
frames=$scenarios/../programs/frames/template
start_program
wait_window "Basic Template"
template=$window
wait_for 20 "the window does not show the template's frame" looks_like "$template" "$frames/template.png"

# The shapes' extent in a part of the client area, as WIDTHxHEIGHT.
extent() {
  convert "$shot" -crop "$3x$4+$1+$2" +repage -threshold 50% -trim -format '%wx%h' info:
}
resize_window "$template" 400 300
wait_traced "the window manager's new size did not reach the reshape handler" \
  "handler reshape 1 400 300"
square_stays_square() {
  snap "$template" || return 1
  [ "$(convert "$shot" -format '%wx%h' info:)" = 400x300 ] || return 1
  square=$(extent 200 0 200 300) triangle=$(extent 0 0 200 300)
  width=${square%x*} height=${square#*x}
  [ "$width" -gt 60 ] && [ $((width - height)) -le 2 ] && [ $((height - width)) -le 2 ] &&
    [ "${triangle#*x}" -gt 60 ]
}
wait_for 20 "the wider window does not show a square and a triangle" square_stays_square

close_by_manager "$template"
expect_end "the program did not end when its window was closed"
expect_console
traced "handler create 1 0" || fail "the close did not reach the creation handler"
expect_freed
