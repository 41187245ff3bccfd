#!/bin/sh
# Remakes the README's pictures of the five programs on Windows
# (docs/pictures/windows-*.png): each Windows program in a real window under
# Wine on a private Xvfb, taken with `import -window` once it has presented
# its frames. Builds first when build-windows/ has no ZIP.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows
ls "$build"/zel-*-win64.zip >/dev/null 2>&1 || ./scripts/build-windows.sh
for tool in xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "gallery-windows: $tool is not installed" >&2; exit 2; }
done

. ./scripts/wine-session.sh
work=$(mktemp -d)
program=
# shellcheck disable=SC2317 # run by the traps below
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  wine_session_stop
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
wine_session_start "$build"
export WINEPATH="Z:$build/zel"

fail() {
  echo "gallery-windows: $*" >&2
  exit 1
}
. tests/scenarios/x_desktop.sh  # wait_for
# At least `count` frames of window `id` presented.
presented() { [ "$(grep -c "^frame $1 " "$work/run/trace.txt" 2>/dev/null || true)" -ge "$2" ]; }
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# shoot NAME FRAMES TITLE...: runs NAME.exe until each titled window has
# shown FRAMES frames, then takes each window into $work/NAME-N.png.
shoot() {
  name=$1 frames=$2
  shift 2
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp -r "$build/sample/textures" "$work/run/"
  (cd "$work/run" && ZEL_TRACE=trace.txt exec wine "$build/$name/$name.exe" >/dev/null 2>&1) &
  program=$!
  n=0
  for title in "$@"; do
    n=$((n + 1))
    wait_for 60 "no window \"$title\" of $name" visible "$title"
    wait_for 60 "window \"$title\" of $name drew no frames" presented "$n" "$frames"
  done
  # Windows that overlap are taken one at a time on top, once each has
  # drawn itself again there.
  n=0
  for title in "$@"; do
    n=$((n + 1))
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
    if [ $# -gt 1 ]; then
      drawn=$(grep -c "^frame $n " "$work/run/trace.txt" || true)
      xdotool windowraise "$window"
      wait_for 30 "window \"$title\" of $name did not draw itself on top" presented "$n" $((drawn + 1))
    fi
    import -window "$window" "$work/$name-$n.png"
  done
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
}

mkdir -p docs/pictures
shoot template 1 "Basic Template"
shoot images 60 "Images"
shoot keymouse 1 "Key Mouse Demo"
shoot bufferedfont 1 "Buffered Font"
shoot multiwindow 1 "Zel 1" "Zel 2" "Zel 3" "Zel 4" "Zel 5" "Zel 6"
for name in template images keymouse bufferedfont; do
  convert "$work/$name-1.png" -strip "docs/pictures/windows-$name.png"
done
# The six windows side by side, bottom-aligned, on a dark strip.
convert -background '#202020' -bordercolor '#202020' "$work"/multiwindow-[1-6].png -border 6 \
  -gravity south +append -strip docs/pictures/windows-multiwindow.png
ls -l docs/pictures/windows-*.png
