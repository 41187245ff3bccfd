#!/bin/sh
# Installs the Debian packages of .ci/packages.txt that this machine lacks.
set -eu
cd "$(dirname "$0")/.."
missing=""
for package in $(grep -v '^#' .ci/packages.txt); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "Installing the Debian packages this project needs:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
