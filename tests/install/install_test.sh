#!/bin/sh
# Installs the library three times, with `cmake --install` of the build and
# of a library-only build into scratch prefixes, and from the Debian packages
# CPack makes into a scratch root (checking each package's files and
# dependencies, that they install stripped files and name their fonts), and
# each time builds a small C program of its own against it, with pkg-config
# and with find_package, and runs it headless; then runs the installed images
# demo from directories with and without data of their own.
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

fail() { echo "$*" >&2; exit 1; }

# Every install lays the library out as Debian does: in the multiarch
# directory, with the pkg-config file and the CMake package under it.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# check NAME PREFIX: builds and runs the program against the library installed
# under PREFIX, found where Debian puts it, with pkg-config and find_package.
check() {
  name=$1
  prefix=$2
  libdir="$prefix/lib/$multiarch"
  for file in libZelDLL.so pkgconfig/zel.pc cmake/Zel/ZelConfig.cmake; do
    [ -e "$libdir/$file" ] || fail "$name: no $file in $libdir (there are: $(cd "$prefix" && find . -name 'libZelDLL.so*'))"
  done
  [ "$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --variable=libdir zel | xargs readlink -f)" = \
    "$(readlink -f "$libdir")" ] || fail "$name: zel.pc names another libdir"
  # shellcheck disable=SC2046 # pkg-config's flags are words
  PKG_CONFIG_PATH="$libdir/pkgconfig" cc -Wall -Wextra -Werror "$scratch/hello.c" \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs zel) -o "$scratch/hello_pc_$name"
  cmake -S "$scratch" -B "$scratch/build_$name" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  [ "$(sed -n 's/^Zel_DIR:PATH=//p' "$scratch/build_$name/CMakeCache.txt")" = "$libdir/cmake/Zel" ] ||
    fail "$name: find_package(Zel) took $(sed -n 's/^Zel_DIR:PATH=//p' "$scratch/build_$name/CMakeCache.txt")"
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
  # The installed images demo, started where there is no data: its launcher
  # runs it in the user's directory on the installed textures, and its
  # screenshot goes there, a picture of the textured cube; started where
  # there is a textures/ of its own, it runs there. The script is named
  # from where it was started, either way.
  if [ -x "$prefix/bin/zel-images" ]; then
    home="$scratch/home_$name"
    rm -rf "$scratch/run" "$home" && mkdir -p "$scratch/run" "$home"
    printf 'frames 3\nmenu 1 "Control/Screenshot"\nframes 2\nmenu 1 "Control/Exit"\n' > "$scratch/run/script.zel"
    images() {
      (cd "$scratch/run" && env -u XDG_DATA_HOME HOME="$home" LD_LIBRARY_PATH="$libdir" ZEL_HEADLESS=1 \
        ZEL_SCRIPT=script.zel "$prefix/bin/zel-images" 2>"$scratch/run.err")
    }
    work="$home/.local/share/zel/zel-images"
    out=$(images) || fail "installed zel-images failed: $out $(cat "$scratch/run.err")"
    [ -z "$out" ] || fail "installed zel-images: $out"
    [ "$(cat "$scratch/run.err")" = "zel-images: running in $work, on the sample textures; screenshots are saved there" ] ||
      fail "installed zel-images said: $(cat "$scratch/run.err")"
    colours=$(convert "$work/screen1.tga" -format '%k' info:)
    [ "$colours" -gt 100 ] || fail "the installed zel-images drew $colours colours, no textured cube"
    cp -r "$prefix/share/zel/textures" "$scratch/run/"
    out=$(images) || fail "installed zel-images failed: $out $(cat "$scratch/run.err")"
    [ -z "$out$(cat "$scratch/run.err")" ] || fail "installed zel-images, on data of its own: $out"
    [ -f "$scratch/run/screen1.tga" ] || fail "zel-images saved no screenshot where it was started"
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

# Each package holds what Debian's split puts in it, and nothing else: the
# shared object alone in libzel1, the files to build with in libzel-dev, the
# demos with their data in zel-demos.
libdir=lib/$multiarch
config=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]')
deb() { echo "$scratch"/packages/"$1"_*.deb; }
contents() { dpkg-deb -c "$(deb "$1")" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort; }
expect_contents() {
  package=$1
  shift
  expected=$(printf '%s\n' "$@" | sort)
  [ "$(contents "$package")" = "$expected" ] ||
    fail "$package holds
$(contents "$package")
not
$expected"
}
expect_contents libzel1 "usr/$libdir/libZelDLL.so.1" "usr/$libdir/libZelDLL.so.1.0.0"
expect_contents libzel-dev usr/bin/zel-frames usr/include/zel.h "usr/$libdir/libZelDLL.so" \
  "usr/$libdir/pkgconfig/zel.pc" "usr/$libdir/cmake/Zel/ZelConfig.cmake" \
  "usr/$libdir/cmake/Zel/ZelConfigVersion.cmake" "usr/$libdir/cmake/Zel/ZelFrames.cmake" \
  "usr/$libdir/cmake/Zel/ZelTargets.cmake" "usr/$libdir/cmake/Zel/ZelTargets-${config:-noconfig}.cmake"
expect_contents zel-demos usr/bin/zel-bufferedfont usr/bin/zel-images usr/bin/zel-keymouse \
  usr/bin/zel-multiwindow usr/bin/zel-template usr/libexec/zel/zel-images \
  usr/share/zel/textures/texture1.bmp usr/share/zel/textures/texture2.bmp \
  usr/share/zel/textures/texture3.bmp usr/share/zel/textures/texture4.bmp \
  usr/share/zel/textures/texture5.tga usr/share/zel/textures/wall2.bmp

# Dependencies: the names of a field, one a line, without versions, each
# alternative on its own line.
field() { dpkg-deb -f "$(deb "$1")" "$2" | sed 's/[,|]/\n/g; s/([^)]*)//g; s/ //g' | sed '/^$/d'; }
has() { field "$1" "$2" | grep -qx "$3" || fail "$1 does not name $3 in $2: $(field "$1" "$2" | tr '\n' ' ')"; }
has libzel-dev Depends libzel1
has zel-demos Depends libzel1
version=$(dpkg-deb -f "$(deb libzel1)" Version)
for package in libzel-dev zel-demos; do
  dpkg-deb -f "$(deb $package)" Depends | grep -qF "libzel1 (= $version)" ||
    fail "$package takes a libzel1 of another version"
done
# The three font names the library maps need fonts-liberation: the library
# recommends it, the sample programs, which use those names, depend on it.
has libzel1 Recommends fonts-liberation
# The title bar of a window on a compositor without decorations of its own.
has libzel1 Recommends libdecor-0-plugin-1-cairo
has zel-demos Depends fonts-liberation
# libzel1 depends on the package of every library the shared object needs,
# as dpkg-shlibdeps found them, and tells other packages about itself.
library=$(find "$scratch/root" -name 'libZelDLL.so.*.*' -type f)
for needed in $(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owners=$(dpkg -S "*/$needed" 2>/dev/null | cut -d: -f1 | sort -u)
  [ -n "$owners" ] || fail "no package owns $needed"
  found=no
  for owner in $owners; do field libzel1 Depends | grep -qx "$owner" && found=yes; done
  [ "$found" = yes ] || fail "libzel1 does not depend on the package of $needed ($owners)"
done
dpkg-deb -I "$(deb libzel1)" shlibs | grep -qxF "libZelDLL 1 libzel1 (>= $version)" ||
  fail "libzel1 has no shlibs entry for libZelDLL.so.1"
# Installing the demos pulls in no development package, however deep.
runtime_depends=$(field libzel1 Depends; field zel-demos Depends | grep -vx libzel1)
if echo "$runtime_depends" | grep -- '-dev$'; then fail "libzel1 or zel-demos depends on a development package"; fi
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $runtime_depends 2>/dev/null | sed -n 's/^\([^ <]*\)$/\1/p' | sort -u)
[ -n "$closure" ] || fail "apt-cache knows none of $runtime_depends"
if echo "$closure" | grep -- '-dev\(:.*\)\?$'; then fail "installing zel-demos pulls in those development packages"; fi

# The packages install stripped files; the library's symbols are in
# libzel1-dbgsym, under the build id the library carries.
has_debug_info() { readelf -S "$1" | grep -q '\.debug_info'; }
for file in "$library" "$scratch"/root/usr/bin/zel-frames "$scratch"/root/usr/libexec/zel/zel-*; do
  ! has_debug_info "$file" || fail "$file is installed with its debug information"
done
for file in "$scratch"/root/usr/bin/zel-*; do
  if ! head -c 2 "$file" | grep -q '#!'; then
    ! has_debug_info "$file" || fail "$file is installed with its debug information"
  fi
done
size=$(stat -c %s "$library")
[ "$size" -lt 1048576 ] || fail "the packaged library takes $size bytes"
build_id=$(readelf -n "$library" | sed -n 's/.*Build ID: //p')
dpkg-deb -x "$scratch"/packages/libzel1-dbgsym_*.ddeb "$scratch/debug"
symbols="$scratch/debug/usr/lib/debug/.build-id/$(echo "$build_id" | cut -c1-2)/$(echo "$build_id" | cut -c3-).debug"
has_debug_info "$symbols" || fail "libzel1-dbgsym holds no symbols for build id $build_id"
check packaged "$scratch/root/usr"
