#!/bin/sh
# SPDX-License-Identifier: MIT
# Where a listing's caption and frame go, on one engine: captionpos=b
# below the last line, in the text and in a float, as far from it as a
# figure's caption is from the figure's last line of text; captionpos=t
# (the default) above the first; frame=leftline a rule beside the lines
# and none on the right.  Checked by where pdftotext -bbox finds the words
# and by the pixels of the page that pdftoppm renders.
#
#   placement.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# Exit status 77: the engine, pdftotext or pdftoppm is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext pdftoppm od
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

# one fragment for each listing, its first and last words its own
for l in one two three four; do
  printf '%sfirst [a] ;\n  b ; stop\n%slast ;\n' $l $l | "$morvik" >$l.tex || { echo "morvik failed"; exit 1; }
done
cat >doc.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\begin{document}
\noindent Some text.
\lotosfile[caption={Lowcap}, captionpos=b]{one}
\begin{figure}[h]
\centering \strut figlast\par
\caption{Figcap}
\end{figure}
\lotosfile[caption={Highcap}]{two}
\lotosfile[caption={Floatcap}, captionpos=b, float=p]{three}
\lotosfile[frame=leftline]{four}
\end{document}
DOC
compile_tex -runs 1-3 -halt-on-error -pdf doc || finish "caption and frame placement on $engine"
pdftotext -bbox doc.pdf doc.bbox

# WORD page x y: the page, the left edge and the bottom of each word
awk '
  /<page / { p++ }
  /<word / {
    w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w)
    x = $0; sub(/.*xMin="/, "", x); sub(/".*/, "", x)
    y = $0; sub(/.*yMax="/, "", y); sub(/".*/, "", y)
    print w, p, x, y
  }' doc.bbox >words.txt
at() { awk -v w="$1" -v f="$2" '$1 == w { print $f; exit }' words.txt; }
for w in Some onelast Lowcap figlast Figcap twofirst Highcap threelast Floatcap fourfirst fourlast; do
  [ -n "$(at $w 2)" ] || fail "$engine: no word $w on the pages"
done
[ "$failed" = 0 ] || finish "caption and frame placement on $engine"

# The distance from the last line to the caption, as the figure's: the
# bottoms of words of one font are their baselines and a constant.
awk -v a="$(at onelast 4)" -v b="$(at Lowcap 4)" -v c="$(at figlast 4)" -v d="$(at Figcap 4)" \
  -v e="$(at threelast 4)" -v f="$(at Floatcap 4)" 'BEGIN {
    want = d - c
    if (want <= 0) { print "the figure caption is not below its text"; exit 1 }
    bad = 0
    if (b - a - want > 0.1 || b - a - want < -0.1)
      { printf "captionpos=b in the text: %.2fpt below the last line, a figure'"'"'s %.2fpt\n", b - a, want; bad = 1 }
    if (f - e - want > 0.1 || f - e - want < -0.1)
      { printf "captionpos=b in a float: %.2fpt below the last line, a figure'"'"'s %.2fpt\n", f - e, want; bad = 1 }
    exit bad
  }' || fail "$engine: a caption below is not where a figure's caption is"
[ "$(at threelast 2)" = "$(at Floatcap 2)" ] || fail "$engine: the float's caption is not on the page of its last line"
awk -v a="$(at Highcap 4)" -v b="$(at twofirst 4)" 'BEGIN { exit !(a < b) }' ||
  fail "$engine: captionpos=t (the default) is not above the first line"

# frame=leftline: at 288 dpi without anti-aliasing, the pixel column
# 3.2pt left of the text (\fboxsep, and half the rule) is black all down
# the lines, and the column where a rule on the right would be, at the
# right edge of article's text, 345pt or 343.71 of the PDF's points, from
# the margin (where "Some" begins), is not.
column() { # PAGE XPT: the darkest and the lightest pixel of the column
  pdftoppm -r 288 -gray -aaVector no -f $1 -l $1 \
    -x $(awk -v x="$2" 'BEGIN { printf "%d", x * 4 }') -y $top -W 1 -H $height doc.pdf >col.pgm
  tail -c $height col.pgm | od -An -v -tu1 | tr -s ' \n' '\n\n' | grep . |
    awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $1 > hi { hi = $1 } END { print lo, hi }'
}
page=$(at fourfirst 2)
top=$(awk -v y="$(at fourfirst 4)" 'BEGIN { printf "%d", (y - 6) * 4 }')
height=$(awk -v a="$(at fourfirst 4)" -v b="$(at fourlast 4)" 'BEGIN { printf "%d", (b - a) * 4 }')
set -- $(column $page "$(awk -v x="$(at fourfirst 3)" 'BEGIN { print x - 3.2 }')")
[ "${2:-255}" -lt 128 ] || fail "$engine: frame=leftline: no rule left of the lines (pixels $*)"
set -- $(column $page "$(awk -v x="$(at Some 3)" 'BEGIN { print x + 343.71 - 0.2 }')")
[ "${1:-0}" -gt 128 ] || fail "$engine: frame=leftline: a rule on the right (pixels $*)"
finish "caption and frame placement on $engine"
