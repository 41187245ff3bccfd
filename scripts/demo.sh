#!/bin/sh
# Installs what is missing, builds the five demos with the library and the
# sample-data maker, makes the sample data and runs the demos. With a display
# each demo opens its window (close it to go on to the next); without one they
# run headless and save their pictures.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/setup.sh demo
demos="template images keymouse bufferedfont multiwindow"
jobs=$(nproc 2>/dev/null || echo 2)

# The configuration's chatter goes to a log, shown when it fails; the build
# shows its progress. Only what the demos need is built. The build is the
# one scripts/test.sh uses: the tests and the benchmarks are configured when
# their packages are installed (ZEL_BUILD_TESTS=AUTO), but not compiled here.
mkdir -p build
echo "Configuring the build in build/ (its log: build/configure.log)"
if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/configure.log 2>&1; then
  cat build/configure.log >&2
  exit 1
fi
echo "Building the library, the five demos and the sample-data maker ($jobs jobs)"
# shellcheck disable=SC2086
cmake --build build -j "$jobs" --target ZelDLL make_textures $demos

# The demos run in out/demo: the sample textures go there (fonts come from
# the system).
work="$root/out/demo"
mkdir -p "$work"
cd "$work"
[ -x "$root/build/tools/make_textures" ] && "$root/build/tools/make_textures" textures >/dev/null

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
