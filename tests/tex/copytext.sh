#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the text a reader copies from listings (pdftotext, the real one,
# not lib.sh's view of what is shown): a fragment made with
# morvik --source-text copies as its source, every character that LaTeX
# treats specially and every blank as typed, in code and in comments; line
# numbers (right and left), break marks and the marks between the ranges
# of an excerpt copy as nothing (pdftotext -layout too); a broken line
# copies once, whole; an excerpt copies its lines and nothing between
# them; so with fit=scale and with hyperref links (--links, whose
# annotations stay).  A fragment without the marks, an inline piece and
# text typed in the lotos environment copy their operators, minus signs,
# tildes and carets as typed.  The marks move no glyph: the pages with and
# without them (no literal at all) give the same words at the same places,
# to 0.02pt.
#
#   copytext.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# Exit status 77: ENGINE, pdftotext or mutool is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need "$engine" pdftotext mutool
fresh_work
cd "$work" || exit 2
checks=all failed=0
tab=$(printf '\t')

# the source: each special character in code and in a comment, runs of
# blanks and a tab, the operators, a line too long for the page
cat >code.lot <<EOT
x - 1 ~ y ^ z \\ w | v < u > t { s } # r % q & p \$ o _ n -- m ' l " k \` j
(* x - 1 ~ y ^ z \\ w | v < u > t { s } # r % q & p \$ o _ n -- m ' l " k \` j *)
>> -> => [] |[a]| ||| [> := ;
a  b   c${tab}d
process Pq [g] : noexit :=
    g ! 0 ; Pq [g]
  [] g ? x : Nat [x gt 0] -> exit
endproc
process Long [a, b] : exit := a ! very_long_value_name_one ; b ! another_long_value_name_two ; a ! third_value ; b ! fourth_value ; exit
EOT
printf '%s\n' 'process P [g] : noexit :=' '  Q [g]' 'where' \
  '  process Q [h] : noexit := h ; Q [h] endproc' 'endproc' >links.lot
{ "$morvik" -n --source-text <code.lot >code-n.tex &&
  "$morvik" --source-text <code.lot >code.tex &&
  "$morvik" <code.lot >plain.tex &&
  "$morvik" -n --links --source-text --definitions=links.def <links.lot >links.tex; } ||
  { echo "morvik failed"; exit 2; }

# doc.tex: ARG 1 sets the marks, 0 sets no literal at all
cat >doc.tex <<'EOT'
\documentclass{article}
\ifdefined\XeTeXversion \special{dvipdfmx:config z 0}\else
  \ifdefined\directlua \pdfvariable compresslevel=0 \pdfvariable objcompresslevel=0
  \else \pdfcompresslevel=0 \pdfobjcompresslevel=0 \fi\fi
\usepackage{morvik}
\usepackage{hyperref}
\ifnum\marks=0
  \ExplSyntaxOn \cs_set_eq:NN \__morvik_copy_literal:n \use_none:n \ExplSyntaxOff
\fi
\pagestyle{empty}
\begin{document}
\lotosfile{code-n.tex}
\lotosfile[numberside=left]{code.tex}
\lotosfile[lines={5-6,8-9}]{code-n.tex}
\lotosfile[fit=scale]{code-n.tex}
\lotosfile{links.tex}
\lotosfile{plain.tex}
\begin{lotos}
x $-$ 1 $\sim$ y \^{} z {\ena} w {\map} v\\
\end{lotos}
Inline \lotosinline!x - 1 ~ y ^ z \ w | v < u > t { s } # r % q & p $ o! end.

Operators \lotosinline!>> a -> b => c := d [] e [> f! end.
\end{document}
EOT
printf '\\def\\marks{%s}\\input{doc}\n' 1 >marks.tex
printf '\\def\\marks{%s}\\input{doc}\n' 0 >bare.tex
compile_tex -shell-escape -path "$work/bin" marks || { finish "copied text on $engine"; exit 1; }
compile_tex -shell-escape -path "$work/bin" bare || { finish "copied text on $engine"; exit 1; }

# what the listings copy: the source lines, blank lines of pdftotext apart
sed -n '1,4p' code.lot >expected.txt            # code-n.tex: its first lines
sed -n '5,$p' code.lot >>expected.txt
cat code.lot >>expected.txt                       # numbers on the left
sed -n '5,6p;8,9p' code.lot >>expected.txt        # the excerpt
cat code.lot links.lot >>expected.txt             # fit=scale, links
command pdftotext marks.pdf - | tr -d '\f' | grep -v '^$' >copied.txt
head -n "$(wc -l <expected.txt)" copied.txt | diff expected.txt - >copied.diff ||
  { fail "the listings do not copy as their source:"; cat copied.diff; }
# A fragment with no source marks, text typed in the listing and an
# inline piece: each rendering copies as typed (the spaces of a line made
# of one-character words are poppler's guess; the OT1 underscore of
# pdflatex is a rule, which copies as nothing).
for text in '(* x - 1 ~ y ^ z \ w | v < u > t { s } # r % q & p $ o' '>> -> => [] |[a]| ||| [> := ;' \
    'x - 1 ~ y ^ z >> w -> v' \
    'Inline x - 1 ~ y ^ z \ w | v < u > t { s } # r % q & p $ o end.' \
    'Operators >> a -> b => c := d [] e [> f end.'; do
  tr '\n' ' ' <copied.txt | grep -qF -- "$text" || fail "the copied text does not hold: $text"
done
for shown in '−' '∼' 'ˆ' '≫' '→' '⇒'; do
  grep -qF -- "$shown" copied.txt && fail "the copied text holds the rendering $shown"
done
# no line number, break mark or elision mark, with -layout either
command pdftotext -layout marks.pdf layout.txt
grep -nE '[^0-9 ] {3,}[0-9]+$|^ *[0-9]+( |$)' layout.txt && fail "line numbers in the -layout text"
grep -nE '↘|^ *\.+ *$|⋮' layout.txt && fail "a break or elision mark in the -layout text"
# the links are there
[ "$(LC_ALL=C grep -ac '/Subtype */Link' marks.pdf)" -gt 0 ] || fail "no link annotation in the PDF"

# every glyph where it was: the words of the pages as shown (lib.sh's
# pdftotext, ActualText taken out) with the marks and without any literal,
# sorted (the marks may change the order in which poppler reads them)
pdftotext -bbox marks.pdf marks.html && pdftotext -bbox bare.pdf bare.html || exit 2
words() {
  LC_ALL=C awk -F'"' '/<word / { t = $0; sub(/.*">/, "", t); sub(/<.*/, "", t)
    printf "%s %d %d %s %s %s %s\n", t, $4, $2, $2, $4, $6, $8 }' "$1" | LC_ALL=C sort -k1,1 -k2,2n -k3,3n |
    awk '{ print $4, $5, $6, $7, $1 }'
}
words marks.html >marks.words; words bare.html >bare.words
[ "$(wc -l <bare.words)" -gt 200 ] || fail "too few words on the pages ($(wc -l <bare.words))"
paste -d ' ' marks.words bare.words | LC_ALL=C awk '
  { n = NF / 2; if ($5 != $(n + 5)) { print "word " NR ": " $5 " against " $(n + 5); bad = 1; exit 1 }
    for (i = 1; i <= 4; i++) { d = $i - $(n + i); if (d < 0) d = -d; if (d > max) max = d } }
  END { printf "glyphs moved at most %.4fpt\n", max * 72.27 / 72; exit bad || max * 72.27 / 72 > 0.02 }' ||
  fail "the marks move glyphs by more than 0.02pt, or change the words"
[ "$(wc -l <marks.words)" -eq "$(wc -l <bare.words)" ] || fail "the pages show other words with the marks"

finish "copied text on $engine"
