#!/usr/bin/env bash
# The run command: installs what is missing, builds the program and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBI_BENCH=OFF >/dev/null
cmake --build "$build"

# Until the installer stands, there is no main job to run.
echo "Nothing runs yet: the toolkit and the installer are being built."
