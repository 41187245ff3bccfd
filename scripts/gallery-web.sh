#!/bin/sh
# Remakes the README's pictures of the five programs in the browser
# (docs/pictures/web-*.png): each program's page in headless Chromium
# (tests/web/page_driver.py, the web scenarios' browser), each window taken
# as the page shows it (caption, canvas and grip: an element screenshot)
# once it has presented its frames. Builds first when build-web/ has no
# program pages.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-web
[ -f "$build/zel-template.html" ] || ./scripts/build-web.sh
command -v convert >/dev/null 2>&1 || { echo "gallery-web: convert is not installed" >&2; exit 2; }

work=$(mktemp -d)
mkdir "$work/run"
driver_socket=$work/driver.sock
driver=
# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$driver" ]; then
    web quit >/dev/null 2>&1 || kill "$driver" 2>/dev/null || true
    wait "$driver" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "gallery-web: $*" >&2
  [ -s "$work/driver.log" ] && tail -n 20 "$work/driver.log" >&2
  exit 1
}
. tests/scenarios/x_desktop.sh # wait_for
web() { /usr/bin/python3 tests/web/page_driver.py "$driver_socket" "$@"; }
/usr/bin/python3 tests/web/page_driver.py serve "$driver_socket" "$work/run" >"$work/driver.log" 2>&1 &
driver=$!
wait_for 30 "the browser's driver did not start" test -S "$driver_socket"

# At least `count` frames of window `id` presented (the call trace).
presented() { [ "$(grep -c "^frame $1 " "$work/run/trace.txt" 2>/dev/null || true)" -ge "$2" ]; }

# shoot NAME FRAMES WINDOWS: opens NAME's page until each of its windows
# 1 to WINDOWS has shown FRAMES frames, then takes each into
# $work/NAME-N.png.
shoot() {
  web open "$build/zel-$1.html" >/dev/null || fail "the page of $1 did not open"
  n=1
  while [ "$n" -le "$3" ]; do
    wait_for 60 "window $n of $1 drew no $2 frames" presented "$n" "$2"
    n=$((n + 1))
  done
  n=1
  while [ "$n" -le "$3" ]; do
    web snap_window "$n" "$work/$1-$n.png" || fail "window $n of $1 was not taken"
    n=$((n + 1))
  done
}

mkdir -p docs/pictures
shoot template 1 1
shoot images 60 1
shoot keymouse 1 1
shoot bufferedfont 1 1
shoot multiwindow 1 6
for name in template images keymouse bufferedfont; do
  convert "$work/$name-1.png" -strip "docs/pictures/web-$name.png"
done
# The six windows side by side, bottom-aligned, on the page's background.
convert -background '#f4f4f4' -bordercolor '#f4f4f4' "$work"/multiwindow-[1-6].png -border 6 \
  -gravity south +append -strip docs/pictures/web-multiwindow.png
ls -l docs/pictures/web-*.png
