#!/bin/sh
# Installs the Debian packages that this machine lacks for each PURPOSE
# given, one list a purpose: .ci/packages/PURPOSE.txt (demo, tests, web,
# windows-build, windows-tests; a new purpose is a new list).
set -eu
cd "$(dirname "$0")/.."
lists=.ci/packages
if [ "$#" -eq 0 ]; then
  purposes=$(for list in "$lists"/*.txt; do basename "$list" .txt; done | tr '\n' ' ' | sed 's/ $//')
  echo "usage: $0 PURPOSE..., a purpose of: $purposes" >&2
  exit 2
fi
missing=""
for purpose in "$@"; do
  if [ ! -f "$lists/$purpose.txt" ]; then
    echo "$0: no purpose $purpose (there is no $lists/$purpose.txt)" >&2
    exit 2
  fi
  packages=$(sed 's/#.*//' "$lists/$purpose.txt")
  for package in $packages; do
    case " $missing " in *" $package "*) continue ;; esac
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $package"
  done
done
[ -z "$missing" ] && exit 0
echo "Installing the Debian packages this needs ($*):$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
