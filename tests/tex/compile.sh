#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets one input with the morvik package and pdflatex.
#
#   compile.sh MORVIK LATEXDIR WORKDIR INPUT [OPTION...]
#
# INPUT is LOTOS text (.lot), converted with MORVIK, or a fragment (.tex)
# used as it is.  Options:
#   -n       convert with line numbers
#   active   make " and | active in the document, as language packages and
#            \MakeShortVerb do, and make sure the fragment does not care
#
# The document sets the fragment twice, with \begin{lotos}\input...\end{lotos}
# and with \lotosfile.  The test fails when pdflatex fails or its log has an
# error line (one that starts with "!").  When a file INPUT.expect (INPUT less
# its extension) exists, each of its lines must also be found in the text of
# the PDF, as pdftotext extracts it (an accented letter as the letter and a
# combining accent).  Exit status 77: pdflatex (or, with INPUT.expect,
# pdftotext) is missing.

set -u
morvik=$1 latexdir=$2 work=$3 input=$4
case $latexdir in /*) ;; *) latexdir=$PWD/$latexdir ;; esac
shift 4
numbered= active=
for option; do
  case $option in
    -n) numbered=-n ;;
    active) active=yes ;;
    *) echo "compile.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

expect=${input%.*}.expect
[ -f "$expect" ] || expect=
case $expect in ''|/*) ;; *) expect=$PWD/$expect ;; esac
for tool in pdflatex ${expect:+pdftotext}; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done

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
TEXINPUTS="$latexdir:" pdflatex -interaction=nonstopmode -halt-on-error doc.tex \
  </dev/null >pdflatex.out 2>&1
status=$?
if grep -n '^!' doc.log >errors.txt 2>/dev/null; then
  echo "LaTeX errors in $work/doc.log:"
  grep -A8 '^!' doc.log | head -60
  exit 1
fi
if [ $status -ne 0 ] || [ ! -s doc.pdf ]; then
  echo "pdflatex failed (status $status), see $work/pdflatex.out"
  tail -20 pdflatex.out
  exit 1
fi
if [ -n "$expect" ]; then
  pdftotext -enc UTF-8 doc.pdf doc.txt || exit 1
  missing=0
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qF -- "$line" doc.txt || { echo "not in the PDF: $line"; missing=1; }
  done <"$expect"
  [ $missing -eq 0 ] || { echo "(text of the PDF: $work/doc.txt)"; exit 1; }
fi
echo "compiled: $input ${numbered:-} ${active:+active}"
