#!/bin/sh
# SPDX-License-Identifier: MIT
# How a line too wide for its listing is broken, on one engine.
#
#   filling.sh ENGINE MORVIK LATEXDIR WORKDIR
#
#   fill    lines of hundreds of columns, of terms with commas and spaces
#           (built of parentheses and commas, as generated specifications
#           are): each piece but the last fills at least 70 % of its room
#   banner  a comment banner of = * # or - a few characters too wide:
#           two lines, broken inside the run, every character of it on the
#           page, and no warning of a word set smaller
#   slight  a line a little too wide whose breaks are after commas but for
#           the spaces at its two ends: two lines
#
# Each listing of the banner and slight cases is set in a minipage
# narrower than the line by the amount in the table, its width measured
# first in a page wide enough for it.
#
# Exit status 77: the engine or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2
failed=0
checks=all

# name, what the line is (awk prints it), and how much (pt) the minipage
# is narrower than the line
cases='
banner-eq   printf "(* "; for (i = 0; i < 36; i++) printf "="; printf " *)"    25
banner-star printf "(* "; for (i = 0; i < 56; i++) printf "*"; printf " *)"    25
banner-hash printf "(* "; for (i = 0; i < 34; i++) printf "#"; printf " *)"    25
banner-dash printf "(* "; for (i = 0; i < 80; i++) printf "-"; printf " *)"    25
slight      printf "(* w1"; for (i = 2; i <= 14; i++) printf ", w%d", i; printf " *)"  20
slight-gate printf "  g ! x1"; for (i = 2; i <= 14; i++) printf ", x%d", i; printf " ; stop"  3
'
names=$(printf '%s\n' "$cases" | awk 'NF { print $1 }')
printf '%s\n' "$cases" | while read -r name rest; do
  [ -n "$name" ] || continue
  program=${rest% *}
  awk "BEGIN { $program; print \"\" }" </dev/null >$name.lot
  "$morvik" <$name.lot >$name.tex || { echo "morvik failed"; exit 1; }
done || exit 1
# mul8's lines: terms of eight arguments, many to a line
awk 'BEGIN { for (l = 1; l <= 4; l++) { printf "  PRINT !testMulOctet (buildOctet (x%d", l
    for (t = 0; t < 6; t++) { if (t) printf "), buildOctet (x%d", t; for (i = 0; i < 7; i++) printf ", x0" }
    print "));" } }' </dev/null >fill.lot
"$morvik" <fill.lot >fill.tex || { echo "morvik failed"; exit 1; }

# rows DOC: the words of DOC's PDF in rows: page, left, right, top of the
# row, and its text; a row of a word CASE-NAME starts a case
compile() {
  compile_tex -runs 2 -halt-on-error -pdf $1 || finish "filling on $engine"
  pdftotext -bbox $1.pdf $1.html || exit 1
  awk '/<page / { p++ } /<word / { split($0, a, "\""); w = $0
      sub(/.*">/, "", w); sub(/<\/word>.*/, "", w); print p, a[2], a[4], a[6], w }' $1.html |
    sort -k1,1n -k3,3n -k2,2n | awk '
      function out() { if (n) print page, left, right, top, text }
      $1 != page || $3 > top + 3 { out(); page = $1; top = $3; left = $2; right = $4; text = $5; n = 1; next }
      { if ($2 < left) left = $2; if ($4 > right) right = $4; text = text " " $5 }
      END { out() }' >$1.rows
}
head='\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\setlength\parindent{0pt}'

# ---------------------------------------------------------------- widths
{ printf '%s\n' "$head" '\usepackage[paperwidth=150cm,textwidth=140cm]{geometry}' '\begin{document}'
  for name in $names; do printf 'CASE-%s\n\n\\lotosfile{%s.tex}\n\n' $name $name; done
  printf '%s\n' '\end{document}'; } >widths.tex
compile widths
awk '$5 ~ /^CASE-/ { name = substr($5, 6); next } name { printf "%s %.3f\n", name, ($3 - $2) * 72.27 / 72; name = "" }' \
  widths.rows >widths.txt
[ "$(wc -l <widths.txt)" -eq "$(echo $names | wc -w)" ] || { cat widths.rows; fail "widths not measured"; }

# ---------------------------------------------------------------- set
{ printf '%s\n' "$head" '\begin{document}'
  printf '%s\n' "$cases" | while read -r name rest; do
    [ -n "$name" ] || continue
    width=$(awk -v n=$name -v d="${rest##* }" '$1 == n { print $2 - d }' widths.txt)
    printf 'CASE-%s\n\n\\begin{minipage}{%spt}\\lotosfile{%s.tex}\\end{minipage}\n\n' $name "$width" $name
  done
  printf 'CASE-fill\n\n\\lotosfile{fill.tex}\nCASE-end\n\\end{document}\n'; } >set.tex
compile set
# a row that is only the mark of a broken line (its arrow reads as & on
# lualatex) is no line of the listing
mark=$(printf '\342\206\230')
grep -q 'wider' set.log && fail "a word is set smaller: $(grep -A1 wider set.log | tr -s ' \n' ' ')"
for name in $names; do
  rows=$(awk -v n=$name -v mark="$mark" '$5 ~ /^CASE-/ { on = ($5 == "CASE-" n); next }
    on && !(NF == 5 && ($5 == mark || $5 == "&amp;"))' set.rows | wc -l)
  [ "$rows" -eq 2 ] || fail "$name: $rows lines, not 2"
done
# every character of the runs on the page (copied text drops a - at the
# end of a piece, taken for a hyphen: the dashes are counted in the rows)
for c in '=' '*' '#' '-'; do
  want=$(cat banner-*.lot | tr -cd "$c" | wc -c)
  got=$(awk '$5 ~ /^CASE-banner/ { on = 1; next } $5 ~ /^CASE-/ { on = 0 } on' set.rows |
    cut -d' ' -f5- | tr -cd "$c" | wc -c)
  [ "$got" -eq "$want" ] || fail "banners: $got of the $want characters $c on the page"
done
# the pieces of the long lines: each but the last of a line reaches 70 % of
# its room, from its left to the right of the text (the first row's right
# end, at most, gives it)
awk -v mark="$mark" '$5 == "CASE-fill" { on = 1; next } $5 == "CASE-end" { on = 0 }
  on && !(NF == 5 && ($5 == mark || $5 == "&amp;"))' set.rows >fill.rows
[ "$(wc -l <fill.rows)" -ge 8 ] || fail "the long lines take $(wc -l <fill.rows) rows"
awk -v tw="$(awk '$5 == "CASE-fill" { print $2 }' set.rows)" '
  { row[NR] = $0; l[NR] = $2; r[NR] = $3; first[NR] = ($5 == "PRINT") }
  END { right = tw + 345 * 72 / 72.27
    for (i = 1; i <= NR; i++) if (i < NR && !first[i + 1] && (r[i] - l[i]) < 0.7 * (right - l[i])) {
      printf "a piece fills %.0f%% of its room: %s\n", 100 * (r[i] - l[i]) / (right - l[i]), row[i]; bad = 1 }
    exit bad }' fill.rows || failed=1

finish "filling on $engine" "pieces fill their room, banners and lines a little too wide take two lines"
