#!/usr/bin/env bash
# The test command: installs what is missing, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test, fuzz target (bounded runs)
# and one pass of each benchmark that needs no extra data.
# DBI_FUZZ_SECONDS sets how long each fuzz target runs (10 s, so that the whole
# command stays within half an hour on two cores; longer runs on demand).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# Every tracked source is laid out by the root .clang-format: an unformatted
# file fails the run here, before the long build, naming the file.
if ! report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -n 50 -P 2 clang-format --dry-run -Werror 2>&1); then
  unformatted=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
  echo "test: these files are not formatted as .clang-format says; run clang-format -i on them:" >&2
  echo "${unformatted:-$report}" >&2
  exit 1
fi

# Both trees are unity builds: the sources of a target are compiled a few at
# a time, so that the headers and templates they share are compiled once per
# group rather than once per file, which cuts the compile time by two fifths.
# A build of your own compiles each file alone, as it stands. The test tree
# also compiles each header alone (DBI_HEADER_CHECK), which no other build does.
# Both link with lld, in two fifths of the default linker's time.
build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  -DDBI_SANITIZE=ON -DDBI_FUZZ=ON -DDBI_WERROR=ON -DDBI_BENCH=ON -DDBI_HEADER_CHECK=ON -DDBI_LINKER=lld \
  -DDBI_FUZZ_SECONDS="${DBI_FUZZ_SECONDS:-10}" >/dev/null
cmake --build "$build"

# Tests that open real windows get a private X server, never an inherited DISPLAY.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/with-private-display.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900

# Work handed between threads runs under ThreadSanitizer, in a small build tree
# of its own: one multithreaded extraction by the 7-Zip library, and the
# installer driven headless through one installation, whose start reads the
# fonts, decodes the pictures and first reads /proc on threads of its own.
# The tree has only what those two test programs need; tests/tsan.supp says
# why each report it holds back is no race of ours.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  -DDBI_THREAD_SANITIZE=ON -DDBI_WERROR=ON -DDBI_BENCH=OFF -DDBI_FUZZ=OFF -DDBI_LINKER=lld >/dev/null
cmake --build "$tsan" --target installer_archive_tests installer_wizard_tests
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp"
"$tsan/tests/installer/services/archive/installer_archive_tests" --gtest_filter='ArchiveThreads.*'
"$tsan/tests/installer/wizard/installer_wizard_tests" \
  --gtest_filter='WizardDrive.HappyPathInstallsTheCatalogueAndExitsWithZero:WizardPictures.*'
