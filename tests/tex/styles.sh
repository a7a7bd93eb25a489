#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks commentstyle and keywordstyle by the fonts of the words on the
# page, for fragments made with morvik --comments.
#
#   styles.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# A specification whose comments hold words named keep...: one with a gap
# inside it (a field of its own), one line broken in pieces, one across a
# page break, an excerpt (lines=) that starts inside a comment, and a
# \lotosinline piece (the package converts it with --comments): with commentstyle=\itshape and keywordstyle=\sffamily\bfseries
# every word of a comment is in Computer Modern italic, every keyword in
# bold sans serif and every other word upright (roman).  A fragment without
# the marks keeps its comments roman, its keywords still in sans serif.
# Exit status 77: ENGINE or pdftohtml is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need "$engine" pdftohtml
checks=all failed=0

rm -rf "$work" && mkdir -p "$work/bin" || exit 2
cd "$work" || exit 2
ln -s "$morvik" bin/morvik || exit 2

{
  printf '%s\n' 'specification S [g] : noexit' 'behaviour' '  (* keepa  keepb' \
    '     keepc keepd *) g; stop' '  (* keepe keepf keepg keeph keepi keepj keepk keepl keepm keepn keepo keepp keepq keepr keeps keept *) exit'
  printf '  [] (* keep01\n'
  i=2; while [ $i -lt 30 ]; do printf '        keep%02d\n' $i; i=$((i + 1)); done
  printf '        keep30 *) stop\nendspec\n'
} >spec.lot
printf '%s\n' 'specification T [g] : noexit' 'behaviour (* plaina plainb *) stop' 'endspec' >plain.lot
"$morvik" --comments --columns <spec.lot >spec.tex && "$morvik" <plain.lot >plain.tex || fail "morvik failed"
cat >doc.tex <<'EOF2'
\documentclass[10pt]{article}
\usepackage{morvik}
\setlength\textwidth{250pt}\setlength\textheight{200pt}
\pagestyle{empty}
\lotossetup{commentstyle=\itshape, keywordstyle=\sffamily\bfseries}
\begin{document}
\lotosfile{spec.tex}
\lotosfile[lines=4-7]{spec.tex}
A piece: \lotosinline{g; (* keepx keepy *) stop}.
\lotosfile{plain.tex}
\end{document}
EOF2
compile_tex -runs 1-3 -pdf -shell-escape -path "$work/bin" doc || exit 1
pdftohtml -xml -i -stdout doc.pdf >doc.xml && pdffonts doc.pdf >fonts.txt || fail "pdftohtml failed"
# each text of the page (words of one font) with its font's full name
# (pdftohtml leaves the style out of the names of some fonts, which
# pdffonts gives with the same subset tag)
awk '
  FILENAME == "fonts.txt" { if ($1 ~ /^[A-Z]+\+/) { tag = $1; sub(/\+.*/, "", tag); full[tag] = $1 }; next }
  /<fontspec / { id = $0; sub(/.*id="/, "", id); sub(/".*/, "", id)
                 f = $0; sub(/.*family="/, "", f); sub(/".*/, "", f)
                 tag = f; sub(/\+.*/, "", tag); family[id] = tag in full ? full[tag] : f }
  /<text / { id = $0; sub(/.*font="/, "", id); sub(/".*/, "", id)
             t = $0; sub(/^[^>]*>/, "", t); sub(/<\/text>.*/, "", t); gsub(/<[^>]*>/, "", t)
             print family[id] "\t" t }' fonts.txt doc.xml >texts.txt
awk -F '\t' '
  BEGIN { split("specification behaviour noexit stop exit endspec", k, " "); for (i in k) keyword[k[i]] = 1 }
  # the style a word must be in, as a pattern of the names of its fonts
  # (Computer Modern on pdfTeX, Latin Modern on the others), or none
  function want(word) {
    if (word ~ /^keep/) return "CMTI[0-9]+($|-)|Roman[0-9]+-Italic"
    sub(/[.;:]$/, "", word)
    if (word in keyword) return "CMSSBX[0-9]+($|-)|Sans[0-9]+-Bold"
    if (word ~ /^([0-9]+|\(\*|\*\)|\342\206\230)?$/) return ""
    return "CMR[0-9]+($|-)|Roman[0-9]+-Regular"
  }
  # the mark of a broken line, a symbol of the mathematics fonts
  $1 ~ /CMSY/ { next }
  {
    n = split($2, words, " ")
    for (i = 1; i <= n; i++) {
      w = want(words[i]); if (w == "") continue
      checks++
      if (words[i] ~ /^keep/) comments++
      if ($1 !~ w) { bad++; printf "%s: in %s, expected %s\n", words[i], $1, w }
    }
  }
  END {
    if (comments < 50) { print "only " comments " words of comments found"; bad++ }
    exit bad > 0
  }' texts.txt || fail "comments or keywords not in their styles (texts.txt)"
grep -q 'keepx' texts.txt || fail "the inline piece is not on the page"
grep -q 'keep30' texts.txt || fail "the comment across the page break is not on the page"
finish "styles on $engine"
