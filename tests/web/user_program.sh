#!/bin/sh
# A user's program (the probe's source, from outside the build) built
# against the web build with the README's emcc line and its response file
# zel.rsp, then run in the browser:
#   user_program.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
W=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
emcc tests/web/probe.c "@$W/zel.rsp" -o "$scratch/probe.html"
/usr/bin/python3 tests/web/run_tests.py --build "$scratch" probe_window probe_close
