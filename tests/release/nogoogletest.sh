#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures the source tree as on a machine without GoogleTest (every
# find_package(GTest) finds nothing) and checks that the configure
# succeeds without a warning, says why the tests that need GoogleTest are
# left out, lists each of their programs as a test that reports itself
# skipped, and keeps the typesetting tests and the checks of a release.
#
#   nogoogletest.sh CMAKE CTEST GENERATOR CXX SOURCEDIR WORKDIR

set -u
cmake=$1 ctest=$2 generator=$3 cxx=$4 source=$5 work=$6
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work" || exit 2
"$cmake" -S "$source" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$work/configure.out" 2>&1 ||
  { cat "$work/configure.out"; fail "the configure without GoogleTest failed"; }
grep -q 'GoogleTest was not found' "$work/configure.out" ||
  { cat "$work/configure.out"; fail "the configure does not say that GoogleTest was not found"; }
! grep -q 'CMake Warning' "$work/configure.out" || { cat "$work/configure.out"; fail "the configure warns"; }

cd "$work/build" || exit 2
"$ctest" -R '^(unit|end_to_end|fault|big|terminal)_tests$' >"$work/skipped.out" 2>&1 ||
  { cat "$work/skipped.out"; fail "the stand-ins of the GoogleTest programs did not pass as skipped"; }
skipped=$(grep -c '\*\*\*Skipped' "$work/skipped.out")
[ "$skipped" -eq 5 ] || { cat "$work/skipped.out"; fail "$skipped tests skipped, not the 5 programs"; }
for test in release.version tex.ctan man.groff; do
  "$ctest" -N -R "^$test\$" | grep -q "Total Tests: 1" || fail "$test is not among the tests"
done
echo "passed: without GoogleTest the configure succeeds and its 5 programs are reported as skipped"
