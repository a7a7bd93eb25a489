#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one regression test of the package's logic with l3build on
# pdflatex, lualatex and xelatex (latex/testfiles/NAME.lvt against its .tlg),
# in a build folder of its own under WORKDIR.
#
#   l3build.sh LATEXDIR WORKDIR NAME
#
# Exit status 77: l3build is missing.
set -u
latexdir=$1 work=$2 name=$3
. "$(dirname "$0")/lib.sh"
need l3build
rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$latexdir" || exit 2
# A run that stops before \END leaves an empty log, which an empty .tlg
# would match: the expected log must hold the test's results.
grep -q '^TEST' "testfiles/$name.tlg" || { echo "testfiles/$name.tlg holds no test: save it from a run that reaches \\END"; exit 1; }
MORVIK_L3BUILD_DIR=$work l3build check "$name" || {
  for diff in "$work"/test/*.diff; do [ -f "$diff" ] && cat "$diff"; done
  exit 1
}
for log in "$work"/test/"$name".*.log; do
  ! grep -q '^! Emergency stop' "$log" || { echo "$log: the run stopped before \\END"; exit 1; }
done
