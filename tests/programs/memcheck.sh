#!/bin/sh
# Runs one program's scripted session headless under Valgrind's memcheck:
# no invalid read or write, no use of uninitialised values, nothing
# definitely lost. Usage: memcheck.sh PROGRAM SCRIPT [FILES-DIR]
set -eu
program=$1
script=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -ge 3 ] && [ -d "$3" ] && cp -r "$3"/. "$work"/
cd "$work"
ZEL_HEADLESS=1 ZEL_SCRIPT="$script" valgrind --quiet --error-exitcode=99 \
  --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --track-origins=yes --num-callers=40 --suppressions="$here/valgrind.supp" \
  "$program" >stdout.txt 2>stderr.txt || status=$?
status=${status:-0}
if grep -q "File not found" stdout.txt; then
  echo "memcheck: $program did not find its data: $(cat stdout.txt)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat stderr.txt >&2
  echo "memcheck: $program exited with $status" >&2
  exit 1
fi
