#!/bin/sh
# A test program that gains a suite is listed again at ctest's next start:
# `ctest -R` of the new suite runs it, where a listing kept from before the
# program changed would find no test and still exit with 0.
# Usage: suites-listed-again.sh TESTSUITES_CMAKE CTEST
set -eu
suites_script=$1
ctest=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"

# A stand-in for a GoogleTest program: lists the suites it is made with, and
# passes every filter it is run with.
make_program() {
  {
    echo '#!/bin/sh'
    echo 'if [ "${1:-}" = --gtest_list_tests ]; then'
    for suite in "$@"; do printf "  printf '%%s.\\\\n  Case\\\\n' %s\n" "$suite"; done
    echo 'fi'
  } > "$work/program.new"
  chmod +x "$work/program.new"
  mv "$work/program.new" "$work/program"
}

cat > "$work/build/suites_include.cmake" <<CMAKE
set(EXECUTABLE [==[$work/program]==])
set(WORKING_DIR [==[$work]==])
set(PROPERTIES [==[]==])
set(TESTS_FILE [==[$work/build/suites_tests.cmake]==])
include([==[$suites_script]==])
CMAKE
echo "include([==[$work/build/suites_include.cmake]==])" > "$work/build/CTestTestfile.cmake"

make_program First
(cd "$work/build" && "$ctest" -N) | grep -q 'Test #1: First$' || { echo "the first listing has no suite First"; exit 1; }

# The program built again, a moment later than its listing.
make_program First Second
touch -d "@$(($(date +%s) + 2))" "$work/program"
output=$(cd "$work/build" && "$ctest" -R '^Second$' 2>&1) || { echo "$output"; exit 1; }
case $output in
  *"0 tests failed out of 1"*) ;;
  *) echo "$output"; echo "the new suite Second was not found"; exit 1 ;;
esac
