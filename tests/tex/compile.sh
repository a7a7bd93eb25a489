#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets one input with the morvik package and pdflatex.
#
#   compile.sh CASE MORVIK LATEXDIR WORKDIR FIXTURES EXAMPLE
#   compile.sh --cases   prints the cases of the table below, for CMake
#
# The case names the input: LOTOS text (.lot) of FIXTURES or the EXAMPLE,
# converted with MORVIK, or a fragment (.tex) used as it is.  A case
# NAME.numbered converts with line numbers (-n); ascii.active makes " and |
# active in the document, as language packages and \MakeShortVerb do, and
# makes sure the fragment does not care.
#
# The document sets the fragment twice, with \begin{lotos}\input...\end{lotos}
# and with \lotosfile.  The test fails when pdflatex fails or its log has an
# error line (one that starts with "!").  When a file INPUT.expect (INPUT less
# its extension) exists, each of its lines must also be found in the text of
# the PDF, as pdftotext extracts it (an accented letter as the letter and a
# combining accent).  Exit status 77: pdflatex (or, with INPUT.expect,
# pdftotext) is missing.

set -u
. "$(dirname "$0")/lib.sh"
if [ "${1:-}" = --cases ]; then cases_of "$0"; exit 0; fi
case=$1 morvik=$2 latexdir=$3 work=$4 fixtures=$5 example=$6
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") fixtures=$(absolute "$fixtures")
example=$(absolute "$example")
engine=pdflatex numbered= active=

case $case in
  example|example.numbered) input=$example ;;
  ascii|ascii.numbered) input=$fixtures/ascii.lot ;;
  keywords|keywords.numbered) input=$fixtures/keywords.lot ;;
  guards|guards.numbered) input=$fixtures/guards.lot ;;
  tabs|tabs.numbered) input=$fixtures/tabs.lot ;;
  controls|controls.numbered) input=$fixtures/controls.lot ;;
  fragment) input=$fixtures/fragment.tex ;;
  ascii.active) input=$fixtures/ascii.lot active=yes ;;
  *) echo "compile.sh: unknown case $case" >&2; exit 2 ;;
esac
case $case in *.numbered) numbered=-n ;; esac

expect=${input%.*}.expect
[ -f "$expect" ] || expect=
need pdflatex ${expect:+pdftotext}

rm -rf "$work" && mkdir -p "$work" || exit 2
case $input in
  *.tex) cp "$input" "$work/fragment.tex" || exit 2 ;;
  *) "$morvik" $numbered <"$input" >"$work/fragment.tex" || {
       echo "morvik failed on $input"; exit 1; } ;;
esac

if [ -n "$active" ]; then
  extra='\usepackage{shortvrb}\MakeShortVerb{\|}
\catcode`\"=\active \def"{\PackageError{test}{active quote}{}}'
else
  extra=
fi
cat >"$work/doc.tex" <<EOF
\documentclass{article}
\usepackage{morvik}
$extra
\begin{document}
Before.
\begin{lotos}
\input{fragment.tex}
\end{lotos}
Between.
\lotosfile{fragment.tex}
After.
\end{document}
EOF

cd "$work" || exit 2
compile_tex -runs 1 -halt-on-error -pdf doc || exit 1
if [ -n "$expect" ]; then
  command pdftotext -enc UTF-8 doc.pdf doc.txt || exit 1
  missing=0
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qF -- "$line" doc.txt || { echo "not in the PDF: $line"; missing=1; }
  done <"$expect"
  [ $missing -eq 0 ] || { echo "(text of the PDF: $work/doc.txt)"; exit 1; }
fi
echo "compiled: $case ($input)"
