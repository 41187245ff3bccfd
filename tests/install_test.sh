#!/bin/sh
# Installs the library three times, with `cmake --install` of the build and
# of a library-only build into scratch prefixes, and from the Debian packages
# CPack makes into a scratch root (checking that they install stripped files
# and name their fonts), and each time builds a small C program of its own
# against it, with pkg-config and with find_package, and runs it headless;
# then runs an installed sample program on its installed sample data.
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/hello.c" <<'C'
/* One window that clears to blue, in plain C. */
#include <GL/gl.h>
#include <zel.h>
#ifndef HELLO_BLUE
#define HELLO_BLUE 1.0f
#endif

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 1) glClearColor(0.0f, 0.0f, HELLO_BLUE, 1.0f);
    if (flag == 0) zelDestroyWindow(context, window);
}
static void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}
int main(void) {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Hello", 0, 0, 64, 48);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
C
cat > "$scratch/CMakeLists.txt" <<'C'
cmake_minimum_required(VERSION 3.18)
project(hello C)
find_package(Zel REQUIRED)
add_executable(hello_cmake hello.c)
target_link_libraries(hello_cmake PRIVATE Zel::ZelDLL)
# Its frame test, on the installed zel-frames; HELLO_BLUE changes its colour.
set(HELLO_BLUE 1.0f CACHE STRING "the blue the program clears to")
target_compile_definitions(hello_cmake PRIVATE HELLO_BLUE=${HELLO_BLUE})
enable_testing()
zel_add_frame_test(NAME hello_frames COMMAND hello_cmake SCRIPT script.zel BASELINES frames)
C
printf 'frames 1\ncapture 1 shot.png\n' > "$scratch/script.zel"

# check NAME PREFIX: builds and runs the program against the library installed
# under PREFIX.
check() {
  name=$1
  prefix=$2
  libdir=$(dirname "$(find "$prefix" -name 'libZelDLL.so' | head -n 1)")
  PKG_CONFIG_PATH="$libdir/pkgconfig" cc -Wall -Wextra -Werror "$scratch/hello.c" \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs zel) -o "$scratch/hello_pc_$name"
  cmake -S "$scratch" -B "$scratch/build_$name" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$scratch/build_$name" >/dev/null

  for program in "$scratch/hello_pc_$name" "$scratch/build_$name/hello_cmake"; do
    rm -f "$scratch/shot.png"
    (cd "$scratch" && LD_LIBRARY_PATH="$libdir" ZEL_HEADLESS=1 ZEL_SCRIPT=script.zel "$program")
    # The picture decodes to the blue the program cleared to.
    colour=$(convert "$scratch/shot.png" -format '%[pixel:p{10,10}]' info:)
    case "$colour" in
      *"0,0,255"*|blue) ;;
      *) echo "$program drew $colour, not blue" >&2; exit 1 ;;
    esac
  done
  # An installed sample program, on the installed sample data.
  if [ -x "$prefix/bin/zel-images" ]; then
    rm -rf "$scratch/run" && mkdir "$scratch/run" && cp -r "$prefix/share/zel/textures" "$scratch/run/"
    printf 'frames 3\nmenu 1 "Control/Exit"\n' > "$scratch/run/script.zel"
    out=$(cd "$scratch/run" && LD_LIBRARY_PATH="$libdir" ZEL_HEADLESS=1 ZEL_SCRIPT=script.zel "$prefix/bin/zel-images")
    [ -z "$out" ] || { echo "installed zel-images: $out" >&2; exit 1; }
  fi
  # The frame test: baselines written by update_frames, then checked by CTest.
  rm -rf "$scratch/frames"
  LD_LIBRARY_PATH="$libdir" cmake --build "$scratch/build_$name" --target update_frames >/dev/null
  [ -f "$scratch/frames/shot.png" ] || { echo "update_frames wrote no baseline" >&2; exit 1; }
  LD_LIBRARY_PATH="$libdir" ctest --test-dir "$scratch/build_$name" --output-on-failure >/dev/null
  # A change of colour fails it, with the count of the pixels that differ.
  cmake -S "$scratch" -B "$scratch/build_$name" -DHELLO_BLUE=0.5f >/dev/null
  cmake --build "$scratch/build_$name" >/dev/null
  if LD_LIBRARY_PATH="$libdir" ctest --test-dir "$scratch/build_$name" --output-on-failure \
      >"$scratch/frames.log" 2>&1; then
    echo "the frame test passed a program that changed its colour" >&2; exit 1
  fi
  grep -q "shot.png: 3072 pixels differ, largest difference 127" "$scratch/frames.log" ||
    { cat "$scratch/frames.log" >&2; exit 1; }
  cmake -S "$scratch" -B "$scratch/build_$name" -DHELLO_BLUE=1.0f >/dev/null
  echo "$name: the installed library works with pkg-config and find_package"
}

fail() { echo "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check installed "$scratch/prefix"

# The library alone, as the README builds it for an install: no tests, no
# benchmarks, and so no GoogleTest, Google Benchmark, freeglut or SDL2_ttf.
cmake -S "$source" -B "$scratch/library" -DZEL_BUILD_TESTS=OFF -DZEL_BUILD_BENCHMARKS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
if grep -E '^(GLUT|SDL2_TTF)_FOUND' "$scratch/library/CMakeCache.txt"; then
  fail "the library-only build looked for a benchmark's peer library"
fi
cmake --build "$scratch/library" -j 4 >/dev/null
cmake --install "$scratch/library" --prefix "$scratch/library-prefix" >/dev/null
check library-only "$scratch/library-prefix"

(cd "$build" && cpack -G DEB -B "$scratch/packages" >/dev/null)
for package in "$scratch"/packages/*.deb; do dpkg-deb -x "$package" "$scratch/root"; done
[ -x "$scratch/root/usr/bin/zel-images" ] || fail "zel-demos lacks zel-images"

# The packages install stripped files; the library's symbols are in
# libzel-dbgsym, under the build id the library carries.
has_debug_info() { readelf -S "$1" | grep -q '\.debug_info'; }
library=$(find "$scratch/root" -name 'libZelDLL.so.*.*' -type f)
for file in "$library" "$scratch"/root/usr/bin/zel-*; do
  ! has_debug_info "$file" || fail "$file is installed with its debug information"
done
size=$(stat -c %s "$library")
[ "$size" -lt 1048576 ] || fail "the packaged library takes $size bytes"
build_id=$(readelf -n "$library" | sed -n 's/.*Build ID: //p')
dpkg-deb -x "$scratch"/packages/libzel-dbgsym_*.ddeb "$scratch/debug"
symbols="$scratch/debug/usr/lib/debug/.build-id/$(echo "$build_id" | cut -c1-2)/$(echo "$build_id" | cut -c3-).debug"
has_debug_info "$symbols" || fail "libzel-dbgsym holds no symbols for build id $build_id"
# The three font names the library maps need fonts-liberation: the library
# recommends it, the sample programs, which use those names, depend on it.
for field in "libzel Recommends" "zel-demos Depends"; do
  set -- $field
  dpkg-deb -f "$scratch"/packages/"$1"_*.deb "$2" | tr ',' '\n' | grep -qx ' *fonts-liberation' ||
    fail "$1 does not name fonts-liberation in $2"
done
check packaged "$scratch/root/usr"
