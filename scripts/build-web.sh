#!/bin/sh
# Builds Zel for the browser with Emscripten into build-web/: the library
# (libZelDLL.a with zel.h), the test probe's page and, once the OpenGL 1.1
# layer is in the tree, the programs' and examples' pages zel-NAME.html.
# Installs the Debian packages it lacks first.
#   ZEL_WEB_BUILD_TYPE  the CMake build type (default Release)
#   ZEL_JOBS            parallel jobs (default: nproc)
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
say() {
  printf 'build-web: %s (%ss)\n' "$1" $(($(date +%s) - started))
}

./scripts/setup.sh web
jobs=${ZEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
build="build-web"
# Debian's Emscripten runs its optimiser on the system's Node, which finds
# Debian's JavaScript modules (acorn) only through NODE_PATH.
NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export NODE_PATH
# Emscripten's tools run on the system's Python, whatever python3 is first
# on PATH.
EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
export EMSDK_PYTHON

say "configuring $build"
mkdir -p "$build"
if ! emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${ZEL_WEB_BUILD_TYPE:-Release}" \
  >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "build-web: configuring failed (the log is above and in $build/configure.log)" >&2
  exit 1
fi
say "building with $jobs jobs"
cmake --build "$build" -j "$jobs"
say "built $build"
