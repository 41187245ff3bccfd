#!/bin/sh
# Remakes the pictures of the five programs and of the examples shown in the
# README (docs/screenshots/), with the headless harness and the sample data.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/sample/textures "$work/"
for demo in template images keymouse bufferedfont multiwindow; do
  (cd "$work" && ZEL_HEADLESS=1 ZEL_SCRIPT="$root/scripts/demo/$demo.zel" "$root/build/$demo/$demo" >/dev/null)
done
mkdir -p docs/screenshots
for picture in template images-scene1 images-scene2 images-menu keymouse bufferedfont; do
  cp "$work/$picture.png" docs/screenshots/
done
# The six windows of multiwindow side by side, bottom-aligned, on a dark strip.
convert -background '#202020' -bordercolor '#202020' "$work"/multiwindow-[1-6].png -border 6 \
  -gravity south +append docs/screenshots/multiwindow.png
# The examples, each run headless with its frame-test script (which captures
# the same frames as its baselines in examples/frames/); one of them each.
# file_drop's script drops a file that is not there: the library says so
# on standard error.
for shot in colour_squares:squares gamepad_tester:two text_input:beyond file_drop:pushed \
    core_triangle:triangle; do
  example=${shot%%:*}
  program="$root/build/examples/$example"
  # core_triangle is built where the real-window test looks for programs.
  [ -x "$program" ] || program="$root/build/$example/$example"
  mkdir -p "$work/$example"
  cp -r build/sample/textures "$work/$example/"
  (cd "$work/$example" && ZEL_HEADLESS=1 ZEL_SCRIPT="$root/examples/$example.zel" "$program" >/dev/null)
  cp "$work/$example/${shot#*:}.png" "docs/screenshots/$example.png"
done
ls docs/screenshots/*.png
