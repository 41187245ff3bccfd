#!/bin/sh
# Builds everything and runs the whole test suite twice: in a normal build,
# and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh demo tests windows-build windows-tests web
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
# The OpenGL driver and fontconfig keep some memory for the life of the
# process on purpose; leaks are checked in our code by the suppression list.
# intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 guesses where a
# dynamic TLS block starts and how long it is from the 16 bytes before it when
# the block starts 16 bytes into a page (a layout of C libraries before 2.25);
# the C library here allocates the block with malloc, those bytes are the
# allocator's header, and the leak check crashes at exit reading the range it
# made of them. The driver's code generator (libLLVM) has such a block in the
# main thread in some runs. The leak check still scans these blocks: they are
# allocations of the dynamic loader, which it takes as roots.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The image loaders under libFuzzer, when clang is there: a bounded run of
# each target from the committed seeds (new inputs go to a scratch corpus).
if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZEL_BUILD_FUZZERS=ON
  cmake --build build-fuzz -j "$jobs"
  seconds=${ZEL_FUZZ_SECONDS:-25}
  root=$(pwd)
  for format in bmp tga; do
    scratch=$(mktemp -d)
    (cd "$scratch" && "$root/build-fuzz/tests/fuzz/fuzz_$format" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 . "$root/tests/fuzz/corpus/$format")
    # A failure leaves the scratch corpus and the crash input for a look.
    rm -rf "$scratch"
  done
  # The script parser, from the sessions and hand-made lines in its corpus.
  scratch=$(mktemp -d)
  (cd "$scratch" && "$root/build-fuzz/tests/fuzz/fuzz_script" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 . "$root/tests/fuzz/corpus/script")
  rm -rf "$scratch"
  # Font loading and line composition, from the seed fonts.
  scratch=$(mktemp -d)
  (cd "$scratch" && "$root/build-fuzz/tests/fuzz/fuzz_font" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 . "$root/tests/fuzz/corpus/font")
  rm -rf "$scratch"
else
  echo "clang++ not found: the fuzz targets were not run"
fi

# The Windows build: cross-built with MinGW-w64, its tests under Wine on a
# private Xvfb.
./scripts/build-windows.sh
./scripts/test-windows.sh

# The web build: built with Emscripten, its tests in headless Chromium.
./scripts/test-web.sh
