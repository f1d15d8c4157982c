#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those
# that are missing. Safe to run again: a machine that has everything is left alone.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
  libclang-rt-14-dev lld
  # libraries
  libboost-regex-dev libboost-filesystem-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libfreetype-dev
  libpng-dev libjpeg-dev libtiff-dev libgif-dev libstb-dev
  libx11-dev libxext-dev libxtst-dev libxkbcommon-dev
  libicu-dev
  # run and test
  p7zip-full xvfb xauth x11-utils fonts-dejavu-core
  # a case-insensitive file system without RENAME_NOREPLACE or links, in a loop image
  exfatprogs exfat-fuse
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
