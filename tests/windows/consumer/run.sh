#!/bin/sh
# run.sh ZIP: unpacks the Windows ZIP into a fresh prefix, checks what
# ZelDLL.dll exports and what every binary imports, builds the user's
# program here against it twice (the CMake package, and zel.pc with
# pkg-config), runs both under Wine and checks their output lines exactly.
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
root=$(cd "$here/../../.." && pwd)
triple=x86_64-w64-mingw32
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-consumer.XXXXXX")
xvfb_pid=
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
for binary in "$prefix"/bin/*.dll "$prefix"/bin/*.exe; do
  foreign=$($triple-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    grep -Eiv '^(ZelDLL|KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|IMM32|SETUPAPI|VERSION|WINMM|OPENGL32|GLU32|msvcrt)\.dll$' || true)
  if [ -n "$foreign" ]; then
    echo "consumer: $(basename "$binary") needs DLLs the ZIP does not hold:" $foreign >&2
    exit 1
  fi
done

echo "consumer: building with find_package(Zel)"
cmake -S "$here" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

echo "consumer: building with pkg-config"
flags=$(PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs zel)
# shellcheck disable=SC2086 # the flags are words
$triple-gcc-posix -std=c99 -Wall -Wextra -Werror "$here/consumer.c" $flags -o "$work/consumer-pc.exe"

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
  export DISPLAY=":$(cat "$work/display")" ZEL_HEADLESS=1
fi

# A new prefix is made on the display, which Wine keeps for its windows.
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix="$work/wine"
  export WINEPREFIX="$own_prefix"
  echo "consumer: making a Wine prefix"
  wineboot -i >/dev/null 2>&1
fi
# The DLL is found from the prefix's bin/, as a user's PATH would give it.
WINEPATH="Z:$(printf '%s' "$prefix/bin" | tr / '\\')"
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
for program in "$work/build/consumer.exe" "$work/consumer-pc.exe"; do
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
