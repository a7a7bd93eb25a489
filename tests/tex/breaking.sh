#!/bin/sh
# SPDX-License-Identifier: MIT
# Lines too wide for their listing, on one engine.
#
#   breaking.sh ENGINE MORVIK LATEXDIR WORKDIR
#
#   long   a listing with a line of some 400 columns, in one column and in
#          the second of two: the long line is broken, so that the listing
#          keeps the size of a listing without it (the height of a word's
#          box tells its size), every word of the source is on the page
#          exactly once and in order, none lies outside its column, and
#          the line number stands once, on the first piece
#   deep   lines far wider than TeX can measure (thousands of columns of
#          indentation, words of thousands of characters set in math), set
#          broken and scaled, with numbers, in one column and two: every
#          run compiles, and each shows all its characters on the page;
#          set at natural size they compile too
#   huge   a line of 13,550 columns with quotes in a comment, in the
#          default fonts: every run compiles (from the second run on, the
#          line once needed a font that no TeX installation can make), and
#          the listing keeps its size
#   left   numbers on the left, in the second column of two and in the
#          right one of two minipages side by side: nothing overprints
#          what stands left of the listing
#   scale  fit=scale: a Warning names the listing and its scale; a listing
#          in italic text is upright; the text after \lotosfile starts
#          without an indent
#   range  lines= that shows no line, or asks for lines past the end: a
#          warning that names the listing
#   include \includeonly leaves the scale of a listing as it was
#   copy   text copied from a listing (pdftotext) is its source: the
#          operators as written, underscores without a space after them,
#          and not the mark of a broken line
#
# Exit status 77: the engine or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

# The source: short lines, and one of 80 words (some 400 columns), all
# words distinct so that their order can be checked.
{
  echo 'process Long [g] : noexit :='
  printf '  g ! w1'; i=2; while [ $i -le 80 ]; do printf ', w%d' $i; i=$((i + 1)); done; echo ' ; stop'
  echo 'endproc'
} >long.lot
"$morvik" -n <long.lot >long-n.tex && "$morvik" <long.lot >long.tex || { echo "morvik failed"; exit 1; }
awk 'BEGIN { printf "process Huge [g] : noexit :=\n  g" }
  END { for (i = 0; i < 2700; i++) printf " ! v%d", i % 10; printf " (* it'"'"'s \"quoted\" *)\nendproc\n" }' \
  </dev/null >huge.lot
"$morvik" <huge.lot >huge.tex || { echo "morvik failed"; exit 1; }
awk '{ n = length($0) > n ? length($0) : n } END { if (n < 13000) exit 1 }' huge.lot || exit 2

# compile NAME RUNS: NAME.tex, RUNS times, each of which must succeed, and
# the boxes of its words
compile() {
  compile_tex -runs $2 -halt-on-error -pdf $1 || finish "breaking on $engine"
  pdftotext -bbox $1.pdf $1.html || exit 1
  # page, xMin, yMin, xMax, yMax, word
  awk '/<page / { p++ } /<word / { split($0, a, "\""); w = $0
    sub(/.*">/, "", w); sub(/<\/word>.*/, "", w); print p, a[2], a[4], a[6], a[8], w }' $1.html >$1.words
}
# The columns the document writes to its log, in PDF points.
columns() {
  sed -n 's/^MORVIK-COLUMN \([0-9.]*\) \([0-9.]*\)$/\1 \2/p' $1.log
}
preamble='\makeatletter
\newcommand\column[1]{\begingroup\@tempdima=1in \advance\@tempdima\hoffset
  \advance\@tempdima\oddsidemargin \advance\@tempdima#1\relax
  \@tempdimb\@tempdima \advance\@tempdimb\linewidth
  \typeout{MORVIK-COLUMN \strip@pt\@tempdima\space\strip@pt\@tempdimb}\endgroup}
\makeatother
\pagestyle{empty}'

# ---------------------------------------------------------------- long
cat >long-doc.tex <<DOC
\\documentclass[twocolumn]{article}
\\usepackage{morvik}
$preamble
% as after a heading, where LaTeX keeps the first two lines of a paragraph
% together
\\clubpenalty=10000
\\begin{document}
\\onecolumn\\column{0pt}
\\lotosfile{long-n.tex}
\\twocolumn
\\column{0pt}\\column{\\dimexpr\\columnwidth+\\columnsep}
\\lotosfile{long-n.tex}
\\newpage
\\lotosfile{long.tex}
\\end{document}
DOC
compile long-doc 2
sed 's/ *\([],;:![]\) */ \1 /g' long.lot | tr -s ' \n' '\n\n' | grep . >source.words
[ "$(wc -l <source.words)" -gt 80 ] || exit 2
for listing in 1 2 3; do
  # the words of the listing: the page and, on the second page, the
  # column; numbers and break marks (shown, not copied; the arrow of
  # LuaTeX's Type 1 font reads as &) apart
  awk -v l=$listing -v mid="$(columns long-doc | awk 'NR == 3 { print $1 * 72 / 72.27 - .5 }')" '
    { col = ($1 == 1) ? 1 : ($1 == 2 ? (($2 < mid) ? 2 : 3) : 4) }
    col == l && $6 !~ /^[0-9]+$/ && $6 != "↘" && $6 != "&amp;" { print $6 }' long-doc.words |
    sed 's/\([],;:![]\)/ \1 /g' | tr -s ' ' '\n' | grep . >listing$listing.words
  cmp -s source.words listing$listing.words ||
    { fail "listing $listing: the words are not those of the source, once each and in order:"
      diff source.words listing$listing.words | head -5; }
done
# every word within its column; the long line's number once
columns long-doc >cols.txt
awk 'NR == FNR { l[NR] = $1 * 72 / 72.27; r[NR] = $2 * 72 / 72.27; next }
  { c = ($1 == 1) ? 1 : ($2 < r[2] ? 2 : 3)
    if ($2 < l[c] - .5 || $4 > r[c] + .5) { printf "outside its column: %s (page %d, %.1f..%.1f)\n", $6, $1, $2, $4; bad = 1 } }
  END { exit bad }' cols.txt long-doc.words || failed=1
n=$(awk '$1 <= 2 && $6 == "2"' long-doc.words | wc -l)
[ "$n" -eq 2 ] || fail "the number of the long line stands $n times in two listings"
# the size: the height of "process" equals that of the words of the long line
awk '$6 == "process" || $6 ~ /^w[0-9]+,?$/ { h = $5 - $3; if (!min || h < min) min = h; if (h > max) max = h }
  END { if (min < 0.95 * max) { printf "words of the listing are set smaller: %.2f to %.2f high\n", min, max; exit 1 } }' \
  long-doc.words || failed=1

# ---------------------------------------------------------------- deep
# name, what the line repeats and how often, and the word after it; the
# listing is set in each way of the list below it, every word on the page
deep_cases='
spaces-6600 " " 6600 FarSpaces
spaces-7000 " " 7000 FarSpaces
spaces-8000 " " 8000 FarSpaces
tabs-875 "\t" 875 FarTabs
tildes "~" 2200 AfterTildes
less-a "<a" 2000 AfterLess
'
deep_ways='{NAME.tex} {NAME-n.tex} [fit=scale]{NAME.tex} [fit=scale,numbers]{NAME.tex}'
printf '%s\n' "$deep_cases" | while read -r name text count word; do
  [ -n "$name" ] || continue
  text=${text#\"} text=${text%\"}
  { echo 'process Deep := stop endproc'
    awk -v n=$count -v s="$(printf "$text")" 'BEGIN { while (n-- > 0) printf "%s", s }'
    echo " $word"; } >$name.lot
  "$morvik" <$name.lot >$name.tex && "$morvik" -n <$name.lot >$name-n.tex || { echo "morvik failed"; exit 1; }
done || exit 1
names=$(printf '%s\n' "$deep_cases" | awk 'NF { print $1 }')
listings() { for name in $names; do for way in $1; do printf '\\lotosfile%s\n' "$way" | sed "s/NAME/$name/g"; done; done; }
{ printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
  listings "$deep_ways"; printf '%s\n' '\twocolumn'; listings "$deep_ways"; printf '%s\n' '\end{document}'; } >deep-doc.tex
compile deep-doc 3
pdftotext -enc UTF-8 deep-doc.pdf deep.txt || exit 1
ways=$(( $(echo $deep_ways | wc -w) * 2 ))
for check in FarSpaces=$((3 * ways)) FarTabs=$ways AfterTildes=$ways AfterLess=$ways \
    "∼=$((2200 * ways))" "<a=$((2000 * ways))"; do
  n=$(grep -oF -- "${check%=*}" deep.txt | wc -l)
  [ $n -eq ${check##*=} ] || fail "deep: '${check%=*}' is on the page $n times, not ${check##*=}"
done
{ printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
  listings '[fit=natural]{NAME.tex} [fit=natural]{NAME-n.tex}'; printf '%s\n' '\end{document}'; } >natural-doc.tex
compile natural-doc 2

# ---------------------------------------------------------------- huge
cat >huge-doc.tex <<DOC
\\documentclass{article}
\\usepackage{morvik}
$preamble
\\begin{document}
\\lotosfile{huge.tex}
\\end{document}
DOC
compile huge-doc 3
awk '$6 == "process" || $6 == "Huge" || $6 ~ /^v[0-9]$/ { h = $5 - $3; if (!min || h < min) min = h; if (h > max) max = h; n++ }
  END { if (n < 2700 || min < 0.95 * max) { printf "%d words of the long line shown, %.2f to %.2f high\n", n, min, max; exit 1 } }' \
  huge-doc.words || failed=1

# ---------------------------------------------------------------- left
cat >left-doc.tex <<DOC
\\documentclass[twocolumn]{article}
\\usepackage{morvik}
$preamble
\\lotossetup{numberside=left}
\\begin{document}
\\lotosfile[numbers]{long.tex}
\\newpage
\\column{\\dimexpr\\columnwidth+\\columnsep}\\lotosfile[numbers]{long.tex}
\\onecolumn
\\noindent\\begin{minipage}{.48\\textwidth}\\lotosfile[numbers]{long.tex}\\end{minipage}\\hfill
\\begin{minipage}{.48\\textwidth}\\column{.52\\textwidth}\\lotosfile[numbers]{long.tex}\\end{minipage}
\\end{document}
DOC
compile left-doc 3
# (boxes as high as the font, which may reach into the next line: two
# words overlap when their boxes share more than half the height)
awk 'function over(a0, a1, b0, b1) { return (a1 < b1 ? a1 : b1) - (a0 > b0 ? a0 : b0) > ((a1 - a0 < b1 - b0) ? a1 - a0 : b1 - b0) / 2 }
  { n++; p[n] = $1; x0[n] = $2; y0[n] = $3; x1[n] = $4; y1[n] = $5; w[n] = $6 }
  END { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
      if (p[i] == p[j] && x0[i] < x1[j] - .1 && x0[j] < x1[i] - .1 && over(y0[i], y1[i], y0[j], y1[j])) {
        printf "overlap: %s and %s (page %d)\n", w[i], w[j], p[i]; bad = 1 }
    exit bad }' left-doc.words || failed=1
# the numbers of the listing in the second column and of the right
# minipage stand within them
columns left-doc >cols.txt
awk 'NR == FNR { l[NR] = $1 * 72 / 72.27; next }
  $6 ~ /^[0-9]+$/ && $2 > l[$1] - 20 && $2 < l[$1] - .5 { printf "number %s left of its listing (page %d)\n", $6, $1; bad = 1 }
  END { exit bad }' cols.txt left-doc.words || failed=1

# ---------------------------------------------------------------- scale
cat >scale-doc.tex <<DOC
\\documentclass{article}
\\usepackage{morvik}
$preamble
\\begin{document}
\\column{0pt}
\\lotosfile[fit=scale]{long-n.tex}
After the listing.

{\\itshape \\lotosfile{long.tex}}
\\end{document}
DOC
compile scale-doc 3
tr -s '\n' ' ' <scale-doc.log | grep -q 'Package morvik Warning: Listing 1 (long-n.tex) is scaled to 0\.5 of its' ||
  fail "no Warning that listing 1 is scaled, and by how much"
left=$(columns scale-doc | awk '{ print $1 * 72 / 72.27 }')
awk -v left="$left" '$6 == "After" { if ($2 > left + .5) { print "the text after \\lotosfile is indented"; bad = 1 } f = 1 }
  END { if (!f) print "no text after the listing"; exit bad || !f }' scale-doc.words || failed=1
if command -v pdffonts >/dev/null 2>&1; then
  pdffonts scale-doc.pdf | grep -Eiq 'cmti|lmroman10-italic|italic' && fail "a listing in italic text is set in italics"
fi

# ---------------------------------------------------------------- copy
# Text copied from a listing (the real pdftotext, not the shown view of
# lib.sh) is its source: the operators as written, an
# underscore without a space after it, no mark of a broken line (T1 on
# pdflatex, as OT1 has no underscore character).
printf '%s\n' 'process REC_Nat_X [a, b] : exit :=' \
  '  a ; exit [] b -> c >> d [> e := f => g ||| h || i' >copy.lot
"$morvik" <copy.lot >copy.tex || { echo "morvik failed"; exit 1; }
t1='\usepackage[T1]{fontenc}\usepackage{lmodern}'
[ $engine = pdflatex ] || t1=
if [ -z "$t1" ] || kpsewhich lmodern.sty >/dev/null 2>&1; then
  printf '%s\n' '\documentclass{article}' "$t1" '\usepackage{morvik}' '\pagestyle{empty}' \
    '\begin{document}' '\lotosfile{copy.tex}' '\begin{minipage}{10em}\lotosfile{copy.tex}\end{minipage}' \
    '\end{document}' >copy-doc.tex
  compile copy-doc 1
  command pdftotext copy-doc.pdf - | sed 's/^ *//' | grep . | head -2 >copied.txt
  sed 's/^ *//' copy.lot | cmp -s - copied.txt ||
    { fail "text copied from a listing is not its source:"; cat copied.txt; }
  # the broken copy: the same words, and no mark
  command pdftotext copy-doc.pdf - | grep -q '↘' && fail "the mark of a broken line is copied"
else
  echo "lmodern not found: the copied text on pdflatex is not checked"
fi

# ---------------------------------------------------------------- range
cat >range-doc.tex <<DOC
\\documentclass{article}
\\usepackage{morvik}
\\begin{document}
\\lotosfile[lines=60-70, caption=Nothing]{long.tex}
\\lotosfile[lines=3-2]{long.tex}
\\lotosfile[lines=2-70]{long.tex}
\\lotosfile[lines=2-]{long.tex}
\\end{document}
DOC
compile range-doc 1
tr -s '\n' ' ' <range-doc.log | sed 's/(morvik) *//g' >range.txt
for w in 'Listing 1 (long.tex) shows none of its 3 lines: lines=60-70' \
    'Listing 2 (long.tex) shows none of its 3 lines: lines=3-2' \
    'Listing 3 (long.tex) has 3 lines, not all those of lines=2-70'; do
  grep -qF "$w" range.txt || fail "no warning: $w"
done
grep -q 'Listing 4 ' range.txt && fail "a warning for lines=2- of a listing of 3 lines"

# ---------------------------------------------------------------- include
# What a listing measured stays with it when \includeonly leaves out the
# listings before it: the first run after the switch sets it as before.
printf '\\lotosfile[fit=scale]{short.tex}\n' >part-a.tex
printf '\\lotosfile[fit=scale]{long.tex}\n' >part-b.tex
printf 'a short line\n' | "$morvik" >short.tex || exit 1
for only in 'part-a,part-b' 'part-b'; do
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' "\\includeonly{$only}" \
    '\begin{document}' '\include{part-a}' '\include{part-b}' '\end{document}' >include-doc.tex
  [ "$only" = part-b ] && runs=1 || runs=2
  compile include-doc $runs
  awk '$6 == "process" { print $5 - $3; exit }' include-doc.words >height-$runs.txt
done
grep -q 'Rerun' include-doc.log && fail "\\includeonly asks for a rerun"
cmp -s height-1.txt height-2.txt || fail "\\includeonly changes the scale of a listing"

finish "breaking on $engine" "long lines broken, sizes kept, nothing overprints"
