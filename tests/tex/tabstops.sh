#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks where converted text lands on the page.
#
#   tabstops.sh MORVIK LATEXDIR WORKDIR TABS_LOT [-n]
#
# TABS_LOT holds words named indentN (N columns of indentation) and lines of
# words sK, each at column 8K.  After conversion and pdflatex on a page wide
# enough for 20 stops, every indentN must start N/2 em and every sK 4K em
# from the left margin (10pt type: 1em = 10pt), tab stops past the 13th
# included.  With -n every line that holds an sK must also end in its line
# number, flush with the right margin.  The paragraph after the fragment
# must follow its last line with no empty line between.  Exit status 77:
# pdflatex or pdftotext is missing.

set -u
morvik=$1 latexdir=$2 work=$3 input=$4 numbered=${5:-}
. "$(dirname "$0")/lib.sh"
latexdir=$(absolute "$latexdir") engine=pdflatex
need pdflatex pdftotext

rm -rf "$work" && mkdir -p "$work" || exit 2
"$morvik" $numbered <"$input" >"$work/fragment.tex" || { echo "morvik failed"; exit 1; }
cat >"$work/doc.tex" <<'EOF'
\documentclass[10pt]{article}
\usepackage{morvik}
\setlength\paperwidth{1000pt}\pdfpagewidth=\paperwidth
\setlength\hoffset{-1in}\setlength\oddsidemargin{50pt}
\setlength\textwidth{900pt}\setlength\parindent{0pt}
\setlength\paperheight{2000pt}\pdfpageheight=\paperheight
\setlength\textheight{1900pt}
\pagestyle{empty}
\begin{document}
\lotosfile{fragment.tex}
after
\end{document}
EOF

cd "$work" || exit 2
compile_tex -runs 1 -halt-on-error -pdf doc || exit 1
pdftotext -bbox doc.pdf words.html || exit 1

# One record per word: top, bottom, left and right end in PDF points, text.
sed -n 's/.*<word xMin="\([^"]*\)" yMin="\([^"]*\)" xMax="\([^"]*\)" yMax="\([^"]*\)">\([^<]*\)<\/word>.*/\2 \4 \1 \3 \5/p' \
  words.html >words.txt
awk -v numbered="$numbered" '
  # x from the left margin, in TeX points
  function pt(bp) { return bp * 72.27 / 72 - 50 }
  function abs(v) { return v < 0 ? -v : v }
  function check(what, got, want) {
    checks++
    if (abs(got - want) > 0.2) {
      bad++; printf "%s: at %.2fpt, expected %.2fpt\n", what, got, want
    }
  }
  {
    n++; top[n] = $1; bottom[n] = $2; left[n] = pt($3); right[n] = pt($4); word[n] = $5
    if ($5 ~ /^indent[0-9]+$/) check($5, left[n], 5 * substr($5, 7))
    if ($5 ~ /^s[0-9]+$/) { check($5, left[n], 40 * substr($5, 2)); stop[n] = 1 }
  }
  $5 == "zzlast" { last_line = $1 }
  $5 == "after" { after = $1 }
  END {
    # after the last line (zzlast) one baselineskip (12pt) and the space
    # around the list (8pt and a little), not one more empty line (12pt)
    checks++
    gap = (after - last_line) * 72.27 / 72
    if (gap < 12 || gap > 28) {
      bad++; printf "the text after the fragment is %.2fpt below its last line, more than 28pt\n", gap
    }
    if (numbered != "")
      for (i in stop) {
        # the rightmost word on the same line: the line number
        last = i
        for (j = 1; j <= n; j++) {
          mid = (top[j] + bottom[j]) / 2
          if (mid > top[i] && mid < bottom[i] && right[j] > right[last]) last = j
        }
        checks++
        if (word[last] !~ /^[0-9]+$/ || abs(right[last] - 900) > 0.5) {
          bad++
          printf "the line of %s ends in \"%s\" at %.2fpt, not in its number at 900pt\n", word[i], word[last], right[last]
        }
      }
    if (checks < 40) { printf "only %d positions found\n", checks; exit 1 }
    printf "%d positions checked, %d wrong\n", checks, bad
    exit bad > 0
  }' words.txt
