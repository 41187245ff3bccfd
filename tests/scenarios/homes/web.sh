# shellcheck shell=sh disable=SC2154,SC2034 # the variables of run.sh and verbs.sh, set here for them
# The programs' pages (COMMAND: build-web/zel-NAME.html) in headless
# Chromium, driven through WebDriver by tests/web/page_driver.py, which the
# verbs here ask one thing at a time. A window is a canvas on the page with
# a caption (its title and close button) and a grip at its bottom-right
# corner; the verbs name it by its page id.
#
# What a person does on the page: the pointer and the buttons at a
# canvas's points, keys to the canvas that has the focus (a click on the
# caption's title gives it, as a desktop's title bar does), the close
# button, and the grip dragged for a new size (a canvas has no window
# manager: the grip is the page's frame). Pictures are the canvases'
# element screenshots. The program's standard output is the console's log
# lines, its standard error the console's error lines, where its call
# trace goes too (ZEL_TRACE=/dev/stderr); the end is the page's exit mark.
# The program's working directory is $work: its files are given to the
# page (?file=, served beside the page) and the page's downloads land there.
home_tools='convert compare /usr/bin/python3'
driver_socket='' web_page=''

home_console() { cat; }
# The library tells the pointing devices the browser reports; headless
# Chromium reports none (WebDriver's input is synthetic, as xdotool's XTEST
# devices are on X, which the library leaves out there).
home_mouse() { printf '%s\n' "Mouse not supported?" "Mouse supports 0 buttons."; }

web() { /usr/bin/python3 "$scenarios/../web/page_driver.py" "$driver_socket" "$@"; }
browser_answers() { web windows >/dev/null 2>&1; }

desktop_start() {
  eval "set -- $command_line"
  if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "the web home's command is one page, build-web/zel-NAME.html: $command_line"
  fi
  web_page=$1
  driver_socket=$scratch/driver.sock
  /usr/bin/python3 "$scenarios/../web/page_driver.py" serve "$driver_socket" "$work" \
    >"$scratch/driver.log" 2>&1 &
  manager=$!
  wait_for 30 "the browser's driver did not start" test -S "$driver_socket"
}
# The browser ends with its driver.
x_desktop_stop() {
  if [ -n "$manager" ]; then
    web quit >/dev/null 2>&1 || kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  program='' manager=''
}

start_program() {
  web open "$web_page" >/dev/null || fail "the browser did not open $web_page"
  program=page
}
running() { web running >/dev/null 2>&1; }
expect_end() {
  wait_for 30 "$1" ended
  check_faults "the end"
  status=$(web status) || fail "the page's end has no status"
  program=
  [ "$status" = 0 ] || fail "the program ended with status $status"
}

window_named() {
  running || fail "the program ended before its window \"$1\" appeared"
  window=$(web window "$1" 2>/dev/null)
  [ -n "$window" ]
}
# The page lays its windows out; nothing manages them.
managed() { :; }
place() { left=0 top=0; }
client_size() { web size "$1"; }
active() { web active "$1" >/dev/null 2>&1; }
activate() {
  act web activate "$1"
  wait_for 15 "window $1 did not take the keys" active "$1"
}
snap() { web snap "$1" "$shot" >/dev/null; }
colour_at() {
  web snap "$window" "$scratch/point.png" >/dev/null &&
    convert "$scratch/point.png" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info:
}

pointer_to() { act web pointer "$1" "$2" "$3"; }
click() { act web click "$1" "$2" "$3" "${4:-1}"; }
press_at() { act web press "$1" "$2" "$3" "${4:-1}"; }
release_at() { act web release "$1" "$2" "$3" "${4:-1}"; }
keys() { act web keys "$@"; }
key_down() { act web key_down "$1"; }
key_up() { act web key_up "$1"; }
resize_window() { act web resize "$1" "$2" "$3"; }
close_by_manager() { act web close "$1"; }

# The page's windows in its order (a page stacks none over another: the
# last is taken for the top).
windows_stacked() { web windows | while read -r id title; do echo "$title" | grep -qx "$1" && echo "$id"; done; }
title_of() { web title "$1"; }
window_gone() { ! web window "$1" >/dev/null 2>&1; }

# The page's own errors (a script's, a failed load).
home_faults() { head -n 3 "$scratch/page.log" 2>/dev/null; }
