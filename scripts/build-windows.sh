#!/bin/sh
# Cross-builds Zel for 64-bit Windows with MinGW-w64 into build-windows/ and
# packages build-windows/zel-VERSION-win64.zip. The libraries of
# third_party/ are built too (the first build takes the longest: SDL's
# configuration checks). Installs the Debian packages it lacks first.
#   ZEL_WINDOWS_BUILD_TYPE  the CMake build type (default RelWithDebInfo)
#   ZEL_JOBS                parallel jobs (default: nproc)
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
say() {
  printf 'build-windows: %s (%ss)\n' "$1" $(($(date +%s) - started))
}

./scripts/setup.sh windows-build
jobs=${ZEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
build="build-windows"
# Ninja runs CMake's many configuration checks faster than Make; an existing
# build directory keeps the generator it was made with.
generator=
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator="-G Ninja"
fi

say "configuring $build"
mkdir -p "$build"
# shellcheck disable=SC2086 # the generator is two words or none
if ! cmake $generator -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE="${ZEL_WINDOWS_BUILD_TYPE:-RelWithDebInfo}" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "build-windows: configuring failed (the log is above and in $build/configure.log)" >&2
  exit 1
fi
say "building with $jobs jobs"
cmake --build "$build" -j "$jobs"
say "packaging"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip="$build/zel-$version-win64.zip"
rm -f "$zip"
(cd "$build" && cpack -G ZIP >cpack.log 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
[ -f "$zip" ] || { echo "build-windows: cpack made no $zip" >&2; exit 1; }
say "made $zip ($(($(stat -c %s "$zip") / 1024)) KiB)"
