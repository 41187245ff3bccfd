#!/bin/sh
# Installs the library twice, with `cmake --install` into a scratch prefix
# and from the Debian packages CPack makes into a scratch root, and each time
# builds a small C program of its own against it, with pkg-config and with
# find_package, and runs it headless; then runs an installed sample program
# on its installed sample data.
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

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check installed "$scratch/prefix"

(cd "$build" && cpack -G DEB -B "$scratch/packages" >/dev/null)
for package in "$scratch"/packages/*.deb; do dpkg-deb -x "$package" "$scratch/root"; done
[ -x "$scratch/root/usr/bin/zel-images" ] || { echo "zel-demos lacks zel-images" >&2; exit 1; }
check packaged "$scratch/root/usr"
