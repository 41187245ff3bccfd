#!/bin/sh
# Installs the library into a scratch prefix and builds a small C program of
# its own against it twice, with pkg-config and with find_package, then runs
# both headless.
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
libdir=$(dirname "$(find "$scratch/prefix" -name 'libZelDLL.so' | head -n 1)")

cat > "$scratch/hello.c" <<'C'
/* One window that clears to blue, in plain C. */
#include <GL/gl.h>
#include <zel.h>

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 1) glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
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
C
printf 'frames 1\ncapture 1 shot.png\n' > "$scratch/script.zel"

PKG_CONFIG_PATH="$libdir/pkgconfig" cc -Wall -Wextra -Werror "$scratch/hello.c" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs zel) -o "$scratch/hello_pc"
cmake -S "$scratch" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/build" >/dev/null

for program in "$scratch/hello_pc" "$scratch/build/hello_cmake"; do
  rm -f "$scratch/shot.png"
  (cd "$scratch" && LD_LIBRARY_PATH="$libdir" ZEL_HEADLESS=1 ZEL_SCRIPT=script.zel "$program")
  # The picture decodes to the blue the program cleared to.
  colour=$(convert "$scratch/shot.png" -format '%[pixel:p{10,10}]' info:)
  case "$colour" in
    *"0,0,255"*|blue) ;;
    *) echo "$program drew $colour, not blue" >&2; exit 1 ;;
  esac
done
echo "installed library works with pkg-config and find_package"
