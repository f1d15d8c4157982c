#!/bin/sh
# Packs a database tree as a 7z archive with encrypted names and data.
#   pack.sh TREE_FOLDER OUT.7z PASSWORD_FILE
# The password comes from a file so that no command line in a build log holds it.
set -eu
tree=$1
out=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
password=$(cat "$3")
# Fixed dates make the same tree give the same entries on every build.
find "$tree" -exec touch -h -d 2018-11-27T12:00:00 {} +
rm -f "$out" "$out.part"
cd "$tree"
7z a -t7z "-p$password" -mhe=on -bd -y "$out.part" ./* </dev/null >/dev/null
mv "$out.part" "$out"
