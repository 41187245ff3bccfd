#!/bin/sh
# Checks that .ci/packages/demo.txt, with what apt installs for it and
# Debian's base system, holds every file that scripts/demo.sh uses: the files
# a configuration as demo.sh runs it finds (on a machine whose pkg-config
# knows only those packages, and without GoogleTest and Google Benchmark),
# the headers and libraries the demos' targets were built with (the
# compiler's dependency files of BUILD), and every file the five demos open
# running headless. A file maps to its package with dpkg; the packages apt
# installs follow each dependency's first alternative, as on a fresh machine.
# Then checks that the check fails when a list lacks one of the packages of
# its table.
#   demo_packages_test.sh BUILD SOURCE
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
demos="template images keymouse bufferedfont multiwindow"
command -v strace >/dev/null || fail "strace is not installed (./scripts/setup.sh tests installs it)"

# closure LIST: the packages a machine has after installing LIST.
dpkg-query -W -f='${Package}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' \
  >"$scratch/installed"
closure() {
  sed 's/#.*//' "$1" | awk -F '\t' '
    function bare(name) { sub(/ *\(.*/, "", name); sub(/:.*/, "", name); gsub(/ /, "", name); return name }
    FILENAME != "-" {
      deps[$1] = $5
      n = split($4, provided, ",")
      for (i = 1; i <= n; i++) if (!(bare(provided[i]) in provider)) provider[bare(provided[i])] = $1
      if ($2 == "yes" || $3 == "required") queue[++last] = $1
      next
    }
    NF { queue[++last] = $1 }
    END {
      for (head = 1; head <= last; head++) {
        package = queue[head]
        if (package in have) continue
        have[package] = 1
        groups = split(deps[package], group, ",")
        for (g = 1; g <= groups; g++) {
          alternatives = split(group[g], alternative, "|")
          if (bare(alternative[1]) == "") continue
          met = 0
          for (a = 1; a <= alternatives; a++) {
            name = bare(alternative[a])
            if (name in have || (name in provider && provider[name] in have)) met = 1
          }
          if (met) continue
          name = bare(alternative[1])
          queue[++last] = (name in deps || !(name in provider)) ? name : provider[name]
        }
      }
      for (package in have) print package
    }' "$scratch/installed" - | sort
}

# The configuration as demo.sh runs it, pkg-config seeing only the modules
# of the packages the list brings.
closure "$source/.ci/packages/demo.txt" >"$scratch/closure"
mkdir -p "$scratch/pc"
# shellcheck disable=SC2046 # one package a word
dpkg-query -L $(cat "$scratch/closure") 2>/dev/null | grep '/pkgconfig/.*\.pc$' | while read -r file; do
  [ -f "$file" ] && ln -sf "$file" "$scratch/pc/"
done
PKG_CONFIG_LIBDIR="$scratch/pc" PKG_CONFIG_PATH='' cmake -S "$source" -B "$scratch/configured" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/configure.log" 2>&1 ||
  fail "the demo configuration fails with the packages of demo.txt alone: $(cat "$scratch/configure.log")"

# The files used: what the configuration found, what the demos' targets were
# compiled and linked with, what the demos open at run time (not the
# configuration fragments fontconfig reads because they are there).
{
  sed -n 's/^[A-Za-z0-9_]*:FILEPATH=\(\/.*\)/\1/p' "$scratch/configured/CMakeCache.txt"
  command -v cmake
  for dir in zel/CMakeFiles/ZelDLL.dir tools/CMakeFiles/make_textures.dir; do
    find "$build/$dir" -name '*.o.d' -exec cat {} +
  done
  for demo in $demos; do
    find "$build/$demo/CMakeFiles/$demo.dir" -name '*.o.d' -exec cat {} +
    tr ' ' '\n' <"$build/$demo/CMakeFiles/$demo.dir/link.txt"
  done
} | tr ' ' '\n' | sed 's/\\$//' | grep '^/' >"$scratch/used"
mkdir -p "$scratch/run"
"$build/tools/make_textures" "$scratch/run/textures" >/dev/null
for demo in $demos; do
  (cd "$scratch/run" && ZEL_HEADLESS=1 ZEL_SCRIPT="$source/scripts/demo/$demo.zel" \
    strace -f -qq -e trace=open,openat,execve -e status=successful -o "$scratch/strace.$demo" \
    "$build/$demo/$demo" >/dev/null) || fail "$demo failed headless"
  grep -o '"/[^"]*"' "$scratch/strace.$demo" | tr -d '"' |
    grep -Ev '^/(etc/fonts/conf\.(d|avail)|usr/share/fontconfig/conf\.avail)/' >>"$scratch/used"
done
# Files of the system only, each by the paths dpkg may know it by: itself,
# its target and, the merged /usr's aliases, with /usr and without.
sort -u "$scratch/used" | grep -Ev "^($scratch|$build|$source|/proc|/sys|/dev|/tmp|/var|${HOME:-/nonexistent})" |
  while read -r file; do
    [ -f "$file" ] || continue
    real=$(readlink -f "$file")
    for form in "$file" "$real"; do
      printf '%s\t%s\n' "$file" "$form"
      case $form in
        /usr/*) printf '%s\t%s\n' "$file" "${form#/usr}" ;;
        *) printf '%s\t%s\n' "$file" "/usr$form" ;;
      esac
    done
  done | sort -u >"$scratch/forms"
[ -s "$scratch/forms" ] || fail "no file of the system was found used"
cut -f2 "$scratch/forms" | sort -u | xargs dpkg-query -S 2>/dev/null | grep -v '^diversion' |
  sed 's/: /\t/; s/:[a-z0-9]*,/,/g; s/:[a-z0-9]*\t/\t/' >"$scratch/owners" || true
# file TAB owner, a line each owner; files of no package (caches made at
# install) are left out.
awk -F '\t' 'FILENAME == ARGV[1] { owners[$2] = $1; next }
  ($2 in owners) { n = split(owners[$2], list, ", "); for (i = 1; i <= n; i++) print $1 "\t" list[i] }' \
  "$scratch/owners" "$scratch/forms" | sort -u >"$scratch/file-owners"

# missing LIST: the files no package of LIST's closure owns.
missing() {
  closure "$1" >"$scratch/have"
  awk -F '\t' 'FILENAME == ARGV[1] { have[$1] = 1; next }
    { files[$1] = files[$1] " " $2; if ($2 in have) ok[$1] = 1 }
    END { for (file in files) if (!(file in ok)) print file " (" substr(files[file], 2) ")" }' \
    "$scratch/have" "$scratch/file-owners" | sort
}
not_covered=$(missing "$source/.ci/packages/demo.txt")
[ -z "$not_covered" ] || fail "demo.txt brings no package of these files that the demos use:
$not_covered"
echo "demo.txt covers the $(cut -f1 "$scratch/file-owners" | sort -u | wc -l) files of the system the demos use"

# Without one of these packages the list falls short: the check names a
# file of it that the demos use. (A development package's library link is
# covered by the runtime library it points to whenever another package of
# the list pulls that in, as libdecor's plugin does libfontconfig1: its
# header is the development package's alone.)
while read -r package file; do
  grep -vx "$package" "$source/.ci/packages/demo.txt" >"$scratch/without.txt"
  missing "$scratch/without.txt" | grep -q "^[^ ]*/$file " ||
    fail "without $package, the check does not name $file"
done <<'CASES'
cmake cmake
libsdl2-image-dev SDL_image.h
libfontconfig-dev fontconfig.h
libglu1-mesa-dev libGLU.so
fonts-liberation LiberationSans-Regular.ttf
CASES
