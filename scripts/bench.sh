#!/bin/sh
# Builds the project and runs every benchmark program of bench/, then prints
# one table of their rows: figure, peer, ratio, goal and whether the goal is
# met. Programs print "BENCH name|figure|unit|peer|peer figure|goal" lines
# (bench/README.md); the results of Google Benchmark programs are turned into
# rows here. The full output of each program is kept in
# build/bench/<program>.log. `scripts/bench.sh NAME...` runs only those programs.
# With a web build (build-web/), the browser frame benchmark runs too
# (browser_frames).
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j "$jobs" >/dev/null

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=0
# The rows a benchmark printed ("BENCH ..." lines of $log) into the table,
# or one row that says where to look.
take_rows() {
  if grep -q '^BENCH ' "$log"; then
    grep '^BENCH ' "$log" | sed 's/^BENCH //' >>"$rows"
  else
    echo "$name: no rows, see $log||||" >>"$rows"
  fi
}

while read -r kind program; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  # Names on the command line run only those benchmarks.
  if [ $# -gt 0 ] && ! printf ' %s ' "$@" | grep -q " $name "; then continue; fi
  log="build/bench/$name.log"
  echo "running $name ..." >&2
  if [ "$kind" = gbench ]; then
    # CSV on standard output: name,iterations,real_time,cpu_time,time_unit,...
    if ! "$program" --benchmark_format=csv >"build/bench/$name.csv" 2>"$log"; then
      echo "$name failed; see $log" >&2
      failed=1
    fi
    awk -F, -v program="$name" '
      $1 == "name" { next }
      NF >= 5 && $2 ~ /^[0-9]+$/ {
        gsub(/"/, "", $1); printf "%s: %s|%s|%s|||\n", program, $1, $3, $5
      }' "build/bench/$name.csv" >>"$rows"
    # Rows the program prints itself (with peers and goals) come too.
    grep '^BENCH ' "build/bench/$name.csv" | sed 's/^BENCH //' >>"$rows" || true
    cat "build/bench/$name.csv" >>"$log"
  else
    if ! "$program" >"$log" 2>&1; then
      echo "$name failed; see $log" >&2
      failed=1
    fi
    take_rows
  fi
done <build/bench/benchmarks.txt

# The browser frame benchmark (bench/web/), when the web build is there
# (scripts/build-web.sh): its pages are brought up to date, then
# run_bench.py runs them in headless Chromium.
name=browser_frames
if [ -f build-web/CMakeCache.txt ] &&
  { [ $# -eq 0 ] || printf ' %s ' "$@" | grep -q " $name "; }; then
  log="build/bench/$name.log"
  echo "running $name ..." >&2
  if NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3 \
    cmake --build build-web -j "$jobs" --target bench-zel bench-glut bench-glfw >"$log" 2>&1 &&
    /usr/bin/python3 bench/web/run_bench.py --build build-web >>"$log" 2>&1; then
    :
  else
    echo "$name failed; see $log" >&2
    failed=1
  fi
  take_rows
fi

# name|figure|unit|peer|peer figure|goal[|spread of the per-round ratios]
awk -F'|' '
function met(goal, figure, ratio,   op, value, x) {
  if (goal == "") return "";
  x = figure;
  if (goal ~ /^ratio/) { if (ratio == "") return "?"; x = ratio; goal = substr(goal, 6) }
  match(goal, /^[<>]=?/); op = substr(goal, 1, RLENGTH); value = substr(goal, RLENGTH + 1) + 0;
  if (op == "<") return (x < value) ? "met" : "MISSED";
  if (op == "<=") return (x <= value) ? "met" : "MISSED";
  if (op == ">") return (x > value) ? "met" : "MISSED";
  if (op == ">=") return (x >= value) ? "met" : "MISSED";
  return "?";
}
{
  ratio = "";
  if ($4 != "" && $5 + 0 != 0) ratio = sprintf("%.3f", $2 / $5);
  n++; name[n] = $1; fig[n] = ($2 == "") ? "" : $2 " " $3;
  peer[n] = ($4 == "") ? "" : $4 " " $5 " " $3;
  rat[n] = ratio; goal[n] = $6; verdict[n] = met($6, $2 + 0, ratio); spr[n] = $7;
  if (length($1) > w) w = length($1);
}
END {
  fmt = "%-" w "s  %16s  %-28s  %7s  %-13s  %-12s %s\n";
  printf fmt, "benchmark", "figure", "peer", "ratio", "spread", "goal", "";
  for (i = 1; i <= n; i++) printf fmt, name[i], fig[i], peer[i], rat[i], spr[i], goal[i], verdict[i];
}' "$rows"
exit "$failed"
