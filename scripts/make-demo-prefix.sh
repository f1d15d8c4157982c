#!/usr/bin/env bash
# make-demo-prefix.sh PREFIX PEFIXTURE [--large-drive]
# Makes a small Wine prefix with one CAD Talvora PRO installation (product
# line 5, the newer layout) whose program files have sufficient versions, the
# way the run command and the end-to-end tests need one.
set -euo pipefail
prefix=$1
pefixture=$2
folder="Program Files/Pelvorin/CAD Talvora PRO"
rm -rf "$prefix"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/$folder/V3_I6x86"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"
"$pefixture" "$prefix/drive_c/$folder/V3_I6x86/CADTalvoraPro.exe" --file-version 3.2.0.0
"$pefixture" "$prefix/drive_c/$folder/V3_I6x86/Quistor.dll" --file-version 7.0.0.0
"$pefixture" "$prefix/drive_c/$folder/V3_I6x86/mireth.dll" --file-version 3.0.0.0
cat >"$prefix/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="Pro"

[Software\\PELVORIN\\INSTALLATIONS\\Pro] 1700000000
"PATH"="C:\\Program Files\\Pelvorin\\CAD Talvora PRO"
REG
printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win32\n' \
  >"$prefix/user.reg"
