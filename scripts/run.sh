#!/usr/bin/env bash
# The run command: installs what is missing, builds the installer and opens
# its wizard on the Wine prefix of WINEPREFIX (else ~/.wine). When that prefix
# holds no installation that could take the embedded catalogue, a demo prefix
# is made in the build folder: CAD Talvora PRO in the newer layout, with
# program files of sufficient versions. Without a display it starts a private
# X server, walks the wizard with dbinstall-drive and writes a picture of each
# page into build/release/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBI_BENCH=OFF >/dev/null
cmake --build "$build" --target dbinstall dbinstall-drive dbprobe pefixture

# Whether a prefix holds an installation that a tile catalogue can go into.
holds_installation() {
  WINEPREFIX="$1" "$build/tools/dbprobe/dbprobe" --catalogue TILES:formatfdb 2>/dev/null |
    grep -q '"candidates": \[$'
}

prefix="${WINEPREFIX:-$HOME/.wine}"
if ! holds_installation "$prefix"; then
  echo "No installation that could take the catalogue in $prefix: making a demo prefix."
  prefix="$PWD/$build/demo-prefix"
  scripts/make-demo-prefix.sh "$prefix" "$build/tools/pefixture/pefixture"
fi
export WINEPREFIX="$prefix"

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening the installer on $DISPLAY for the Wine prefix $prefix"
  status=0
  "$build/tools/dbinstall/dbinstall" "$@" || status=$?
  echo "The installer ended with exit code $status."
  exit "$status"
fi

echo "No display: walking the wizard under a private X server with dbinstall-drive."
shots="$PWD/$build/screenshots"
mkdir -p "$shots"
status=0
(cd "$shots" && "$OLDPWD/scripts/with-private-display.sh" "$OLDPWD/$build/tools/dbinstall-drive/dbinstall-drive" \
  "$OLDPWD/scripts/demo-walk.txt" -- "$@") || status=$?
echo "The wizard ended with exit code $status; its pages are in $shots:"
ls "$shots"
exit "$status"
