#!/usr/bin/env bash
# The run command: installs what is missing, builds the program and runs a whole
# installation of the embedded catalogue with dbinstall-run (the wizard is not
# built yet). When the Wine prefix in WINEPREFIX (else ~/.wine) holds no
# installation that could take the catalogue, a demo prefix is made in the build
# folder: CAD Talvora PRO in the new layout, with program files of sufficient
# versions. Then it shows what was installed where.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBI_BENCH=OFF >/dev/null
cmake --build "$build" --target dbinstall-run dbprobe pefixture

# Whether a prefix holds an installation that a tile catalogue can go into.
holds_installation() {
  WINEPREFIX="$1" "$build/tools/dbprobe/dbprobe" --catalogue TILES:formatfdb 2>/dev/null |
    grep -q '"candidates": \[$'
}

make_demo_prefix() {
  local prefix=$1
  local folder="Program Files/Pelvorin/CAD Talvora PRO"
  rm -rf "$prefix"
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/$folder/V3_I6x86"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  ln -s / "$prefix/dosdevices/z:"
  local pefixture="$build/tools/pefixture/pefixture"
  "$pefixture" "$prefix/drive_c/$folder/V3_I6x86/CADTalvoraPro.exe" --file-version 3.2.0.0
  "$pefixture" "$prefix/drive_c/$folder/V3_I6x86/Quistor.dll" --file-version 7.0.0.0
  "$pefixture" "$prefix/drive_c/$folder/V3_I6x86/mireth.dll" --file-version 3.0.0.0
  cat >"$prefix/system.reg" <<'EOF'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="Pro"

[Software\\PELVORIN\\INSTALLATIONS\\Pro] 1700000000
"PATH"="C:\\Program Files\\Pelvorin\\CAD Talvora PRO"
EOF
  printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win32\n' \
    >"$prefix/user.reg"
}

prefix="${WINEPREFIX:-$HOME/.wine}"
if ! holds_installation "$prefix"; then
  echo "No installation that could take the catalogue in $prefix: making a demo prefix."
  prefix="$PWD/$build/demo-prefix"
  make_demo_prefix "$prefix"
fi
echo "Installing the embedded catalogue into the Wine prefix $prefix"
echo

status=0
output=$(WINEPREFIX="$prefix" "$build/tools/dbinstall-run/dbinstall-run") || status=$?
echo "$output"
echo

# What went where: the host folder of each database and what it holds now.
grep '^installed: ' <<<"$output" | sed -e 's/^installed: .* (\(.*\))$/\1/' | while read -r folder; do
  echo "In $folder:"
  (cd "$folder" && find . -mindepth 1 -maxdepth 3 | sort | sed -e 's/^\.\//  /')
done
exit "$status"
