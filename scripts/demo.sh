#!/bin/sh
# Installs what is missing, builds everything, makes the sample data and runs
# the five demos. With a display each demo opens its window (close it to go
# on to the next); without one they run headless and save their pictures.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

# The demos run in out/demo: the sample textures go there (fonts come from
# the system).
work="$root/out/demo"
mkdir -p "$work"
cd "$work"
[ -x "$root/build/tools/make_textures" ] && "$root/build/tools/make_textures" textures >/dev/null

demos="template images keymouse bufferedfont multiwindow"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${ZEL_HEADLESS:-}" ]; then
  for demo in $demos; do
    [ -x "$root/build/$demo/$demo" ] || continue
    echo "Running $demo: close its window to go on."
    "$root/build/$demo/$demo"
  done
  exit 0
fi

echo "No display found: running the demos headless and saving their pictures in $work."
for demo in $demos; do
  [ -x "$root/build/$demo/$demo" ] || continue
  ZEL_HEADLESS=1 ZEL_SCRIPT="$root/scripts/demo/$demo.zel" "$root/build/$demo/$demo" >/dev/null
  for picture in "$work/$demo"*.png; do
    [ -f "$picture" ] && echo "$picture"
  done
done
