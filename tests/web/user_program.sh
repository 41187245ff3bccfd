#!/bin/sh
# A user's program built against the web build with the README's emcc line
# (the probe's source, from outside the build), then run in the browser:
#   user_program.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
W=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
emcc tests/web/probe.c -Izel/include "$W/libZelDLL.a" "$W/third_party/freetype/libfreetype.a" \
  "$W/third_party/libpng/libpng16.a" "$W/libzel_zlib.a" -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 \
  -sEXIT_RUNTIME=1 -sMAX_WEBGL_VERSION=2 -sEXPORTED_RUNTIME_METHODS=ENV -sMINIFY_HTML=0 \
  --shell-file zel/src/platform/web/page.html -o "$scratch/probe.html"
/usr/bin/python3 tests/web/run_tests.py --build "$scratch" probe_window probe_close
