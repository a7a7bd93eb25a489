#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets characters that LaTeX, the fonts or the engine would trip over,
# on one engine.
#
#   hostile.sh ENGINE MORVIK LATEXDIR WORKDIR FIXTURES
#
# ENGINE is pdflatex, lualatex or xelatex.  One document sets three
# listings: fixtures/hostile.lot converted with MORVIK (a soft hyphen,
# characters no font of the document has, and accented letters it has),
# and two fragments written by hand whose first bytes would have XeTeX
# read them as UTF-16: hostile-ffe.tex begins with FF FE, hostile-nul.tex
# with a NUL byte.  On lualatex and xelatex a fourth, hostile-bad.tex, has
# bytes that are not UTF-8 before a space, a brace, \\ and a letter
# (pdflatex's inputenc takes the bytes after a lead byte as they come, a
# brace too, and stops there).  The test fails when the engine stops or its
# log has an error line, and when a line of the table below is not found
# in the text of the PDF (pdftotext) or, for "log", in the log.  Exit
# status 77: the engine or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4 fixtures=$5
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") fixtures=$(absolute "$fixtures")
need $engine pdftotext

# ENGINES WHERE TEXT: each engine of ENGINES ("all" for the three) must
# show TEXT in the PDF (WHERE is pdf) or write it to the log (log).  A
# character a font lacks is shown as its code point, with a warning, and a
# byte that is not UTF-8 as the byte, the angle brackets around either
# copied as themselves on every engine.
cases='
all                pdf  softhyphen stays
all                pdf  process Hostile
all                pdf  café über
all                pdf  process Little
all                pdf  g; stop
all                pdf  process Nul
all                pdf  h; stop
all                pdf  U+200B
all                pdf  U+2028
pdflatex           pdf  U+0301
all                pdf  U+4E2D
all                pdf  U+1F600
all                pdf  face ⟨U+1F600⟩
all                log  Character U+4E2D cannot be set
all                log  Character U+1F600 cannot be set
all                pdf  ⟨FF⟩⟨FE⟩process Little
xelatex,lualatex   pdf  lone⟨80⟩x cut⟨C3⟩ spacestop⟨E4⟩⟨B8⟩
xelatex            pdf  surrogate⟨ED⟩⟨A0⟩⟨80⟩ end⟨C3⟩
'

rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$work" || exit 2
"$morvik" <"$fixtures/hostile.lot" >hostile.tex || { echo "morvik failed"; exit 1; }
cp "$fixtures/hostile-ffe.tex" "$fixtures/hostile-nul.tex" "$fixtures/hostile-bad.tex" . || exit 2

# pdflatex: T1 fonts, for é and ü as letters of the font
case $engine in
  pdflatex) fonts='\usepackage[T1]{fontenc}\usepackage{lmodern}' bad= ;;
  *) fonts= bad='\lotosfile{hostile-bad.tex}' ;;
esac
cat >doc.tex <<EOF
\documentclass{article}
$fonts
\usepackage{morvik}
\begin{document}
\lotosfile{hostile.tex}
\begin{lotos}
\input{hostile-ffe.tex}
\end{lotos}
\lotosfile{hostile-nul.tex}
$bad
\end{document}
EOF

compile_tex -runs 1 -halt-on-error -pdf doc || exit 1
command pdftotext -enc UTF-8 doc.pdf doc.txt || exit 1
# the log with its lines of 79 characters joined up again
tr -d '\n' <doc.log >log.txt

failed=0
echo "$cases" | while read -r engines where text; do
  [ -n "$engines" ] || continue
  case ,$engines, in *,all,*|*,$engine,*) ;; *) continue ;; esac
  case $where in pdf) file=doc.txt ;; *) file=log.txt ;; esac
  grep -qF -- "$text" $file || { echo "not in the $where: $text"; exit 1; }
done || failed=1
[ $failed -eq 0 ] || { echo "(text of the PDF: $work/doc.txt)"; exit 1; }
echo "compiled on $engine: soft hyphen, characters no font has, FF FE and NUL fragments, bytes not UTF-8"
