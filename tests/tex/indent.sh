#!/bin/sh
# SPDX-License-Identifier: MIT
# The indentation of listings on one engine: gobble=N and autogobble, for
# a fragment, a lotoscode body and an excerpt by name, and the blanks
# that indent \end{lotoscode}, checked by where pdftotext -bbox finds the
# words and by the numbers of the lines.
#
#   indent.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# Each listing has a word of its own at the start of each line; the left
# margin of the listings is the x of a word that begins a paragraph
# (\noindent), and a word "at the margin" is there within 0.1pt.
# Exit status 77: the engine or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext
fresh_work
cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

# Indented 4 and 6 columns by spaces, and iota after a gap at column 24
# (tab stop 3, 12 em in); 8 (a tab) and 10 (a tab, two spaces).
printf '    alpha [a] ;\n      beta [b] ;\n    theta ;             iota ;\n' >spaces.lot
printf '\tgamma [a] ;\n\t  delta [b] ;\n' >tabs.lot
# 250 and 260 columns, which morvik writes as two \hspace each (100 em
# and the rest): a gobble comes off both.
awk 'BEGIN { printf "%250skappa ;\n%260slambda ;\n", "", "" }' >deep.lot
for f in spaces tabs deep; do "$morvik" <$f.lot >$f.tex || { echo "morvik failed"; exit 1; }; done
# Sender's lines are nested 4 and 6 columns deep.
cat >spec.lot <<'LOT'
specification Proto [a] : noexit
behaviour
  Protocol [a]
where
  process Protocol [a] : noexit :=
    Sender [a]
  where
    process Sender [a] : noexit :=
      epsilon ; Sender [a]
    endproc
  endproc
endspec
LOT
"$morvik" --definitions=spec.def <spec.lot >spec.tex || { echo "morvik failed"; exit 1; }

# The table of listings: the option list, what is set (a fragment, or a
# lotoscode body whose end is indented with the text), and for each word
# checked its distance from the margin in em (0: at the margin), or the
# number of lines the listing shows.  \lotosfile[...]{spaces} unless the
# source says otherwise.
cat >doc.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\begin{document}
\noindent MARGIN
\lotosfile{spaces}
\lotosfile[gobble=4]{spaces}
\lotosfile[gobble=5,n]{tabs}
\lotosfile[gobble=8]{spaces}
\lotosfile[autogobble]{tabs}
\lotosfile[gobble=2,autogobble]{spaces}
\lotosfile[autogobble,gobble=1]{tabs}
\lotosfile[gobble=240]{deep}
\lotosfile[autogobble]{deep}
\lotosfile[lines={process Protocol/Sender}]{spec}
\lotosfile[lines={process Protocol/Sender},autogobble]{spec}
  \begin{lotoscode}[n, autogobble]
      zeta [a] ;
        eta [b] ;
  \end{lotoscode}
\end{document}
DOC
# Each line: the word, which of its occurrences (in the order of the
# pages), and its distance from the margin in em.  Text after a gap moves
# left with the gobble, as the indentation does.
cat >want.txt <<'WANT'
alpha 1 2
beta 1 3
iota 1 12
alpha 2 0
beta 2 1
iota 2 10
gamma 1 1.5
delta 1 2.5
alpha 3 0
beta 3 0
iota 3 8
gamma 2 0
delta 2 1
alpha 4 0
beta 4 1
iota 4 10
gamma 3 3.5
delta 3 4.5
kappa 1 5
lambda 1 10
kappa 2 0
lambda 2 5
process 1 2
epsilon 1 3
process 2 0
epsilon 2 1
zeta 1 0
eta 1 1
WANT
# (the first run takes nothing off for autogobble: its measure is in the
# .aux, and the second run sets it)
compile_tex -runs 2-3 -settle -path "$work/bin" -shell-escape -halt-on-error -pdf doc ||
  finish "indentation on $engine"

pdftotext -bbox doc.pdf doc.bbox
awk -v want=want.txt '
  /<word / {
    w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w)
    x = $0; sub(/.*xMin="/, "", x); sub(/".*/, "", x)
    n[w]++; at[w " " n[w]] = x
  }
  END {
    margin = at["MARGIN 1"]
    # alpha in the listing set as it is stands 4 columns, 2 em, in
    em = (at["alpha 1"] - margin) / 2
    if (em < 4) { print "no em: alpha at " at["alpha 1"] ", MARGIN at " margin; exit 1 }
    bad = 0
    while ((getline line < want) > 0) {
      split(line, f, " ")
      key = f[1] " " f[2]
      if (!(key in at)) { print "no " key " on the pages"; bad = 1; continue }
      got = (at[key] - margin) / em
      d = at[key] - margin - f[3] * em
      if (d > 0.1 || d < -0.1)
        { printf "%s: %.2f em from the margin, not %s\n", key, got, f[3]; bad = 1 }
    }
    exit bad
  }' doc.bbox || fail "$engine: words not where the indentation puts them"

# The body has two lines; the blanks before its end are none.
numbers=$(pdftotext -layout doc.pdf - | awk '$1 == "zeta" || $1 == "eta" { print $NF }' | tr '\n' ' ')
[ "$numbers" = "1 2 " ] || fail "$engine: the lotoscode body's numbers are '$numbers', not '1 2 '"
lines=$(pdftotext -layout doc.pdf - | awk '$1 == "zeta" { on = 1 } on && /[^[:space:]]/ { n++ } END { print n }')
[ "$lines" = 2 ] || fail "$engine: the lotoscode body shows $lines lines, not 2"
finish "indentation on $engine"
