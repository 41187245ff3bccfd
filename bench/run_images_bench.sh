#!/bin/sh
# Runs the benchmarks of the images area and prints their figures:
#  1. loading the six sample textures, zelLoadImage against SDL2_image;
#  2. the frame cost of scene 1 through Zel, freeglut and a bare SDL2 loop
#     (medians of several interleaved runs, and the ratios): offscreen
#     (Zel headless and SDL's offscreen driver, both EGL on llvmpipe) and
#     under one Xvfb server (all three, GLX);
#  3. the images program's resident memory over 10,000 frames: the peak
#     after the first second against the peak at one second.
# Usage: bench/run_images_bench.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$build/bench
rounds=5

echo "== loading"
"$bench/image_load_bench"

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
frame_ms() { "$@" | awk '/ms_per_frame/ {print $3}'; }

echo "== frame cost of scene 1, 300x300, llvmpipe (median of $rounds runs, each the median of 30 batches of 100 frames)"
zel=""; sdl=""
for i in $(seq $rounds); do
  zel="$zel $(ZEL_HEADLESS=1 frame_ms "$bench/cube_zel")"
  sdl="$sdl $(SDL_VIDEODRIVER=offscreen frame_ms "$bench/cube_sdl")"
done
z=$(echo $zel | tr ' ' '\n' | median); s=$(echo $sdl | tr ' ' '\n' | median)
echo "offscreen: zel $z ms  bare SDL2 $s ms  ratio zel/SDL2 $(echo "$z $s" | awk '{printf "%.3f", $1/$2}')  (goal <= 1.02)"

if command -v xvfb-run >/dev/null 2>&1; then
  cat > "$build/bench/xvfb_rounds.sh" <<INNER
#!/bin/sh
for i in \$(seq $rounds); do
  "$bench/cube_zel" | awk '/ms_per_frame/ {print "zel", \$3}'
  "$bench/cube_sdl" | awk '/ms_per_frame/ {print "sdl", \$3}'
  if [ -x "$bench/cube_glut" ]; then "$bench/cube_glut" | awk '/ms_per_frame/ {print "glut", \$3}'; fi
done
INNER
  xvfb-run -a -s "-screen 0 1024x768x24" sh "$build/bench/xvfb_rounds.sh" > "$build/bench/xvfb_rounds.txt"
  z=$(awk '$1=="zel" {print $2}' "$build/bench/xvfb_rounds.txt" | median)
  s=$(awk '$1=="sdl" {print $2}' "$build/bench/xvfb_rounds.txt" | median)
  g=$(awk '$1=="glut" {print $2}' "$build/bench/xvfb_rounds.txt" | median)
  echo "Xvfb (GLX): zel $z ms  bare SDL2 $s ms  freeglut ${g:-n/a} ms  ratio zel/SDL2 $(echo "$z $s" | awk '{printf "%.3f", $1/$2}')  zel/freeglut $(echo "$z ${g:-0}" | awk '{if ($2 > 0) printf "%.3f", $1/$2; else print "n/a"}')"
fi

echo "== resident memory of the images program over 10,000 frames (headless)"
dir=$(mktemp -d)
"$build/tools/make_textures" "$dir/textures"
printf 'frames 10000\n' > "$dir/script.zel"
(cd "$dir" && ZEL_HEADLESS=1 ZEL_SCRIPT=script.zel exec "$OLDPWD/$build/images/images") &
pid=$!
start=$(date +%s%N)
at_one=""; peak=0
while kill -0 $pid 2>/dev/null; do
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || true)
  [ -n "$hwm" ] && peak=$hwm
  now=$(date +%s%N)
  if [ -z "$at_one" ] && [ $(( (now - start) / 1000000 )) -ge 1000 ]; then at_one=$peak; fi
  sleep 0.05
done
wait $pid || true
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
rm -rf "$dir"
echo "run took $elapsed ms; peak resident memory at 1 s: ${at_one:-n/a} kB, at the end: $peak kB"
