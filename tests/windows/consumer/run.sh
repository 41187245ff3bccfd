#!/bin/sh
# run.sh ZIP: unpacks the Windows ZIP into a fresh prefix, checks what
# ZelDLL.dll exports, that ZelDLL.def and the MSVC import library ZelDLL.lib
# name those exports and nothing else, that the programs and examples are
# there, and what every binary imports and that it is stripped. Builds the
# user's program here against it three ways (the CMake package with the
# ZIP's toolchain file and -DCMAKE_PREFIX_PATH, zel.pc with pkg-config, and
# ZelDLL.lib), runs each under Wine and checks their output lines exactly.
#
# With DISPLAY set the program opens its window there (headless when
# ZEL_HEADLESS=1 is set too); without it the run is headless, on a private
# Xvfb that Wine's window driver needs. WINEPREFIX, when set, is used as it
# is; otherwise a scratch prefix is made and removed.
set -eu
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 zel-VERSION-win64.zip" >&2
  exit 2
fi
zip=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
triple=x86_64-w64-mingw32
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-consumer.XXXXXX")
xvfb_pid=
# shellcheck disable=SC2317 # run by the trap below
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "${own_prefix:-}" ]; then
    WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

echo "consumer: unpacking $(basename "$zip")"
prefix="$work/prefix"
mkdir "$prefix"
(cd "$prefix" && cmake -E tar xf "$zip")

# The DLL exports exactly zel.h's ZEL_API functions, and no binary of the
# ZIP needs a DLL but the system's and ZelDLL.dll.
echo "consumer: checking the exports and imports"
grep -o 'ZEL_API[^(]*[^A-Za-z0-9_]zel[A-Za-z0-9_]*(' "$prefix/include/zel.h" |
  sed 's/.*[^A-Za-z0-9_]\(zel[A-Za-z0-9_]*\)($/\1/' | sort >"$work/api"
$triple-objdump -p "$prefix/bin/ZelDLL.dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort >"$work/exports"
if [ ! -s "$work/api" ] || ! cmp -s "$work/api" "$work/exports"; then
  echo "consumer: ZelDLL.dll's exports differ from zel.h's functions (< zel.h, > the DLL):" >&2
  diff "$work/api" "$work/exports" >&2 || true
  exit 1
fi

# ZelDLL.def lists the exports; ZelDLL.lib holds, for each, its thunk and
# its import pointer, from ZelDLL.dll, and else only its import descriptor.
echo "consumer: checking ZelDLL.def and ZelDLL.lib"
for file in lib/ZelDLL.def lib/ZelDLL.lib share/zel/cmake/mingw-w64-x86_64.cmake; do
  if [ ! -f "$prefix/$file" ]; then
    echo "consumer: the ZIP holds no $file" >&2
    exit 1
  fi
done
sed -n '/^EXPORTS/,$s/^[[:space:]]\{1,\}\([A-Za-z0-9_]*\).*/\1/p' "$prefix/lib/ZelDLL.def" |
  sort >"$work/def"
if ! grep -qx 'LIBRARY "ZelDLL.dll"' "$prefix/lib/ZelDLL.def" || ! cmp -s "$work/exports" "$work/def"; then
  echo "consumer: ZelDLL.def is not the DLL's (< the DLL, > ZelDLL.def):" >&2
  diff "$work/exports" "$work/def" >&2 || true
  cat "$prefix/lib/ZelDLL.def" >&2
  exit 1
fi
$triple-nm -g --defined-only "$prefix/lib/ZelDLL.lib" | awk 'NF == 3 { print $2, $3 }' >"$work/lib-symbols"
sed -n 's/^T //p' "$work/lib-symbols" | sort >"$work/lib-thunks"
sed -n 's/^I __imp_//p' "$work/lib-symbols" | sort >"$work/lib-imports"
for names in lib-thunks lib-imports; do
  if ! cmp -s "$work/exports" "$work/$names"; then
    echo "consumer: ZelDLL.lib's $names differ from the DLL's exports (< the DLL, > ZelDLL.lib):" >&2
    diff "$work/exports" "$work/$names" >&2 || true
    exit 1
  fi
done
# dlltool names the descriptor's two symbols after the library's file.
if grep -Ev '^(T [A-Za-z0-9_]+|I __imp_[A-Za-z0-9_]+|I _head_[A-Za-z0-9_]+|I __[A-Za-z0-9_]+_iname)$' \
  "$work/lib-symbols" >&2; then
  echo "consumer: ZelDLL.lib defines the symbols above, which are no imports" >&2
  exit 1
fi
# The DLL name the imports load, in the library's import descriptor.
# shellcheck disable=SC2016 # a section's name, not an expansion
if ! $triple-objdump -s -j '.idata$7' "$prefix/lib/ZelDLL.lib" | grep -q 'ZelDLL\.dl'; then
  echo "consumer: ZelDLL.lib does not import from ZelDLL.dll" >&2
  exit 1
fi

# The five programs, the examples and zel-frames, each beside the DLL.
for name in template images keymouse bufferedfont multiwindow colour_squares gamepad_tester \
  text_input file_drop core_triangle frames; do
  if [ ! -f "$prefix/bin/zel-$name.exe" ]; then
    echo "consumer: the ZIP holds no bin/zel-$name.exe" >&2
    exit 1
  fi
done
for binary in "$prefix"/bin/*.dll "$prefix"/bin/*.exe; do
  foreign=$($triple-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    grep -Eiv '^(ZelDLL|KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|IMM32|SETUPAPI|VERSION|WINMM|OPENGL32|GLU32|msvcrt)\.dll$' || true)
  if [ -n "$foreign" ]; then
    echo "consumer: $(basename "$binary") needs DLLs the ZIP does not hold:" "$foreign" >&2
    exit 1
  fi
  # The ZIP's binaries are stripped.
  if $triple-objdump -h "$binary" | grep -q '[[:space:]]\.debug_'; then
    echo "consumer: $(basename "$binary") keeps its debug sections" >&2
    exit 1
  fi
done

# As a user of the ZIP alone would: its toolchain file, and the prefix
# where CMake looks for packages.
echo "consumer: building with find_package(Zel)"
cmake -S "$here" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/share/zel/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

# The import library the CMake package names: MinGW's for MinGW, and
# ZelDLL.lib for MSVC in any configuration, asked of clang-cl (clang
# called by that name takes MSVC's command line) with a generator of
# several configurations.
echo "consumer: checking the import library the CMake package names"
clang=$(command -v clang) || { echo "consumer: clang is missing (Debian: clang)" >&2; exit 1; }
mkdir "$work/bin"
ln -s "$(readlink -f "$clang")" "$work/bin/clang-cl"
cmake -S "$here/import_library" -B "$work/implib-mingw" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/share/zel/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake -S "$here/import_library" -B "$work/implib-msvc" -G "Ninja Multi-Config" \
  -DCMAKE_CONFIGURATION_TYPES="Debug;Release" -DCMAKE_TOOLCHAIN_FILE="$here/import_library/clang-cl.cmake" \
  -DCMAKE_C_COMPILER="$work/bin/clang-cl" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
for case in "mingw Release libZelDLL.dll.a" "msvc Debug ZelDLL.lib" "msvc Release ZelDLL.lib"; do
  # shellcheck disable=SC2086 # the case is three words
  set -- $case
  if [ "$(cat "$work/implib-$1/import-library-$2.txt")" != "$prefix/lib/$3" ]; then
    echo "consumer: with $1 in $2 the package links $(cat "$work/implib-$1/import-library-$2.txt"), not lib/$3" >&2
    exit 1
  fi
done

echo "consumer: building with pkg-config"
flags=$(PKG_CONFIG_PATH='' PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs zel)
# shellcheck disable=SC2086 # the flags are words
$triple-gcc-posix -std=c99 -Wall -Wextra -Werror "$here/consumer.c" $flags -o "$work/consumer-pc.exe"

# ZelDLL.lib is made for MSVC, whose linker cannot run here; GNU ld reads
# the same import format, so a program linked with it alone shows that its
# imports resolve in ZelDLL.dll.
echo "consumer: building with ZelDLL.lib"
$triple-gcc-posix -std=c99 -Wall -Wextra -Werror -I"$prefix/include" "$here/consumer.c" \
  "$prefix/lib/ZelDLL.lib" -lglu32 -lopengl32 -o "$work/consumer-lib.exe"
if ! $triple-objdump -p "$work/consumer-lib.exe" | grep -q 'DLL Name: ZelDLL.dll'; then
  echo "consumer: consumer-lib.exe does not import ZelDLL.dll" >&2
  exit 1
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  tries=0
  until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "consumer: Xvfb did not start" >&2
      cat "$work/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY ZEL_HEADLESS=1
fi

# A new prefix is made on the display, which Wine keeps for its windows.
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix="$work/wine"
  export WINEPREFIX="$own_prefix"
  echo "consumer: making a Wine prefix"
  wineboot -i >/dev/null 2>&1
fi
# The DLL is found from the prefix's bin/, as a user's PATH would give it.
WINEPATH="Z:$(printf '%s' "$prefix/bin" | tr / '\134')"
export WINEPATH
cat >"$work/expected" <<'LINES'
window made
reshape 64 48
pixel 16 24: 0 255 0
pixel 48 24: 255 0 0
loop 1
freed 1
LINES
status=0
for program in "$work/build/consumer.exe" "$work/consumer-pc.exe" "$work/consumer-lib.exe"; do
  name=$(basename "$program")
  echo "consumer: running $name on $DISPLAY${ZEL_HEADLESS:+ (headless)}"
  code=0
  wine "$program" >"$work/output.raw" 2>"$work/stderr" || code=$?
  # Windows ends its lines with CR LF.
  sed 's/\r$//' "$work/output.raw" >"$work/output"
  if [ $code -ne 0 ] || ! cmp -s "$work/expected" "$work/output"; then
    echo "consumer: $name failed (exit $code); its output against the expected lines:" >&2
    diff "$work/expected" "$work/output" >&2 || true
    cat "$work/stderr" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "consumer: passed"
exit $status
