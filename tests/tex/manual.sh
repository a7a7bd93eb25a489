#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the text of the package manual as the build typeset it.
#
#   manual.sh MANUAL.pdf
#
# Commands and files shown in verbatim text must work when copied: their
# quotes are straight (' and `, not curly), and -- stays two hyphens.  The
# list of listings has them in the order of their numbers.  Exit status
# 77: pdftotext is missing, or the build made no manual (no pdflatex).

set -u
pdf=$1
. "$(dirname "$0")/lib.sh"
need pdftotext
[ -s "$pdf" ] || { echo "no manual at $pdf (the build needs pdflatex): skipped"; exit 77; }
text=$(pdftotext -enc UTF-8 -layout "$pdf" -) || exit 1

failed=0
for line in "@default_files = ('paper.tex');" \
            "\$pdflatex = 'pdflatex -shell-escape %O %S';" \
            "\$clean_ext .= ' llo lld _morvik-%R.sh _morvik-%R.in';" \
            "\$clean_full_ext .= ' _morvik-%R/*.tex _morvik-%R/*.rec _morvik-%R/*.def _morvik-%R';" \
            "cmake --install build"; do
  printf '%s\n' "$text" | grep -qF -- "$line" || { echo "not in the manual as it stands: $line"; failed=1; }
done
# the entries of the list of listings: its lines of dot leaders, each
# beginning with its number
numbers=$(printf '%s\n' "$text" | awk '/List of Listings/ { on = 1; next }
  on && /\. \. \./ { print $1; n++ } on && n && !/\. \. \./ && NF { exit }')
echo "list of listings:" $numbers
expect=1
for n in $numbers; do
  [ "$n" = $expect ] || { echo "the list of listings has $n where $expect belongs"; failed=1; break; }
  expect=$((expect + 1))
done
[ $expect -gt 1 ] || { echo "no list of listings"; failed=1; }
[ $failed -eq 0 ] || { echo "FAILED (manual: $pdf)"; exit 1; }
echo "passed: the manual's verbatim text and list of listings"
