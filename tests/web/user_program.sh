#!/bin/sh
# Users' programs, from outside the build, built against the web build with
# the README's emcc line and its response file zel.rsp, then run in the
# browser:
#   user_program.sh SOURCE_DIR BUILD_DIR
# - the probe, which calls only what WebGL has;
# - bufferedfont, copied out as a user's OpenGL 1.1 program with text in
#   three fonts, each preloaded as the README says: its frame must be the
#   Linux frame test's and it must end with 0 when its window is closed.
set -eu
source_dir=$1
W=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
fonts=/usr/share/fonts/truetype/liberation
cp bufferedfont/bufferedfont.cpp "$scratch/my.cpp"
emcc tests/web/probe.c "@$W/zel.rsp" -o "$scratch/probe.html"
emcc "$scratch/my.cpp" "@$W/zel.rsp" \
  --preload-file "$fonts/LiberationSerif-Regular.ttf@/fonts/LiberationSerif-Regular.ttf" \
  --preload-file "$fonts/LiberationSans-Regular.ttf@/fonts/LiberationSans-Regular.ttf" \
  --preload-file "$fonts/LiberationMono-Regular.ttf@/fonts/LiberationMono-Regular.ttf" \
  -o "$scratch/zel-bufferedfont.html"
/usr/bin/python3 tests/web/run_tests.py --build "$scratch" probe_window probe_close program_bufferedfont
