#!/bin/sh
# Builds the web build (scripts/build-web.sh) and runs its browser tests in
# headless Chromium: ctest --test-dir build-web (Web.*). Arguments go to
# ctest: ./scripts/test-web.sh -R clicks.
set -eu
cd "$(dirname "$0")/.."
./scripts/build-web.sh
jobs=${ZEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
ctest --test-dir build-web --output-on-failure -j "$jobs" "$@"
