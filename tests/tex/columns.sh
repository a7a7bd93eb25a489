#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks where the text after a gap inside a line lands with gaps=columns
# and gaps=stops, for fragments made with morvik --columns.
#
#   columns.sh ENGINE MORVIK LATEXDIR WORKDIR COLUMNS_LOT [CORPUS]
#
# COLUMNS_LOT holds words named cN (after a gap, at source column N), iN
# (indented N columns) and gN (after a gap, at a column that the text
# before it has passed).  With gaps=columns, in 10pt type on a margin of
# 50pt, every cN and iN must start N/2 em from the margin, and every gN
# 4pt (tabgap=.4em) after the end of the word before it, each within
# 0.1pt.  With gaps=stops, the fragment with the marks must give the same
# words at the same places as the fragment without them, for COLUMNS_LOT
# and for every file of CORPUS (when given and there), whose pages with
# gaps=columns must also compile and hold the same words.
# Exit status 77: ENGINE or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4 input=$5 corpus=${6:-}
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") input=$(absolute "$input")
need "$engine" pdftotext
checks=all failed=0

rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$work" || exit 2

# doc NAME OPTIONS FRAGMENT...: NAME.tex setting each FRAGMENT with OPTIONS
doc() {
  name=$1 options=$2; shift 2
  {
    printf '%s\n' '\documentclass[10pt]{article}' '\usepackage{morvik}' \
      '\setlength\hoffset{-1in}\setlength\oddsidemargin{50pt}' \
      '\setlength\textwidth{400pt}\setlength\parindent{0pt}' \
      '\pagestyle{empty}' '\begin{document}'
    for fragment; do printf '\\lotosfile[%s]{%s}\n' "$options" "$fragment"; done
    printf '%s\n' '\end{document}'
  } >"$name.tex"
}
# words NAME: NAME.pdf as one line per word: page top left right text
words() {
  pdftotext -bbox "$1.pdf" - |
    sed -n '/<page/{s/.*/page/p};s/.*xMin="\([^"]*\)" yMin="\([^"]*\)" xMax="\([^"]*\)" yMax="[^"]*">\([^<]*\)<\/word>.*/\2 \1 \3 \4/p'
}

"$morvik" --columns <"$input" >marked.tex && "$morvik" <"$input" >plain.tex || fail "morvik failed"
doc columns gaps=columns marked.tex
compile_tex -runs 1 -pdf columns || exit 1
words columns | awk '
  function pt(bp) { return bp * 72.27 / 72 - 50 }
  function check(what, got, want) {
    checks++
    if (got - want > 0.1 || want - got > 0.1) {
      bad++; printf "%s: at %.2fpt, expected %.2fpt\n", what, got, want
    }
  }
  $1 == "page" { next }
  {
    if ($1 != top) prev = ""
    word = $4; sub(/[;:]$/, "", word)
    if (word ~ /^[ci][0-9]+$/) check(word, pt($2), 5 * substr(word, 2))
    if (word ~ /^g[0-9]+$/ && prev != "") check(word, pt($2), prev + 4)
    top = $1; prev = pt($3)
  }
  END {
    if (checks < 12) { print "only " checks " words checked"; bad++ }
    exit bad > 0
  }' || fail "text after gaps with gaps=columns is not at its column"

# gaps=stops: the marks go where the \> of the plain fragment went
set -- marked.tex
plain=plain.tex
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  for lot in "$corpus"/*.lot; do
    base=$(basename "$lot" .lot)
    "$morvik" --columns <"$lot" >"$base-c.tex" && "$morvik" <"$lot" >"$base-p.tex" || fail "morvik failed on $lot"
    set -- "$@" "$base-c.tex"; plain="$plain $base-p.tex"
  done
fi
doc stops gaps=stops "$@"
doc columns-all gaps=columns "$@"
doc without gaps=stops $plain
for name in stops columns-all without; do compile_tex -runs 1 -pdf $name || exit 1; done
words stops >stops.txt && words without >without.txt && words columns-all >columns-all.txt
cmp -s stops.txt without.txt || fail "gaps=stops with the marks differs from the fragments without them (stops.txt, without.txt)"
# the same words, whatever lines are broken and pages end elsewhere (the
# mark of a broken line left out: its arrow reads as & on lualatex)
mark=$(printf '\342\206\230')
awk -v mark="$mark" '$1 != "page" && $NF != mark && $NF != "&amp;" { print $NF }' stops.txt | LC_ALL=C sort >stops.words
awk -v mark="$mark" '$1 != "page" && $NF != mark && $NF != "&amp;" { print $NF }' columns-all.txt | LC_ALL=C sort >columns.words
cmp -s stops.words columns.words || fail "gaps=columns sets other words than gaps=stops (stops.words, columns.words)"
finish "columns on $engine" "$# fragments"
