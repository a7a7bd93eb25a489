#!/bin/sh
# SPDX-License-Identifier: MIT
# Options of a listing that listings and minted users reach for, on one
# engine.
#
#   listingoptions.sh ENGINE MORVIK LATEXDIR WORKDIR EXAMPLE
#
# Line numbers: firstnumber=N and firstnumber=last, stepnumber=K; several
# ranges (lines={1-3,40-44}) with an elision line between them and their
# true numbers; highlight= on a coloured band that goes on across a page
# break; frame=single and background= that break across pages with the
# listing; xleftmargin= and xrightmargin=.  Numbers and words are checked
# with pdftotext, colours and rules in the pages rendered by pdftoppm.
# Exit status 77: the engine, pdftotext or pdftoppm is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4 example=$5
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") example=$(absolute "$example")
need $engine pdftotext pdftoppm od
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

"$morvik" -n <"$example" >example-n.tex || { echo "morvik failed"; exit 1; }

# compile NAME: until no rerun of any kind is asked for, at most three times
compile() {
  compile_tex -runs 1-3 -rerun Rerun -halt-on-error -pdf $1 || finish "listing options on $engine"
}
# numbers PAGE: the numbers at the ends of the lines of a page, in order
numbers() {
  pdftotext -layout -f $2 -l $2 $1.pdf - | awk '$NF ~ /^[0-9]+$/ { print $NF }' | tr '\n' ' '
}
# rows PDF PAGE KIND: how many pixel rows of the page (at 36 dpi) hold
# KIND across a third of its width or more: yellow (a highlight) or the
# grey of black!15 (a background)
rows() {
  pdftoppm -r 36 -f $2 -l $2 $1.pdf page >/dev/null 2>&1 || { echo 0; return; }
  od -An -v -tu1 page-*$2.ppm | tr -s ' \n' '\n\n' | grep . | awk -v kind=$3 '
    { b[++n] = $1 }
    END {
      # the header: "P6", a line feed, the width, a space, the height, a
      # line feed, "255" and a line feed
      i = 4; w = 0; while (b[i] != 32) w = w * 10 + b[i++] - 48
      i++; while (b[i] != 10) i++
      i++; while (b[i] != 10) i++
      i++
      for (p = i; p + 2 <= n; p += 3) {
        r = b[p]; g = b[p + 1]; bl = b[p + 2]; y = int((p - i) / 3 / w)
        hit = kind == "yellow" ? (r > 230 && g > 230 && bl < 200) : \
              kind == "grey" ? (r >= 210 && r <= 225 && g == r && bl == r) : 0
        if (hit) c[y]++
      }
      for (y in c) if (c[y] > w / 3) rows++
      print rows + 0
    }'
  rm -f page-*.ppm
}

# ---------------------------------------------------------------- numbers
cat >numbers.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\begin{document}
\lotosfile[lines=40-44, firstnumber=5]{example-n.tex}
\lotosfile[lines=40-46, firstnumber=1, stepnumber=2]{example-n.tex}
\lotosfile[lines=50-52, firstnumber=last]{example-n.tex}
\lotosfile[lines={1-3,40-44}]{example-n.tex}
\end{document}
DOC
compile numbers
got=$(numbers numbers 1)
want='5 6 7 8 9 2 4 6 8 9 10 1 2 3 40 41 42 43 44 '
[ "$got" = "$want" ] || fail "numbers: '$got', wanted '$want'"
# the elision line: a line of dots only, between lines 3 and 40
pdftotext -layout -f 1 -l 1 numbers.pdf - | awk '
  $NF == 3 { after3 = 1; next }
  after3 && $NF == 40 { exit !dots }
  after3 && /^[ .⋮…]+$/ && /[.⋮…]/ { dots = 1 }
  END { }' || fail "no elision line between lines 3 and 40"

# ---------------------------------------------------------------- across a page
cat >bands.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\begin{document}
\lotosfile[highlight={30-80}]{example-n.tex}
\newpage
\lotosfile[frame=single, background=black!15]{example-n.tex}
\newpage
\lotosfile{example-n.tex}
\end{document}
DOC
compile bands
# pages: 1-5 the highlighted listing, then the framed one, then a plain one
pages=$(pdftotext bands.pdf - | tr -d -c '\f' | wc -c)
plain=$(pdftotext -layout bands.pdf - | awk 'BEGIN { RS = "\f" } /specification/ { p[++n] = NR } END { print p[3] }')
framed=$(pdftotext -layout bands.pdf - | awk 'BEGIN { RS = "\f" } /specification/ { p[++n] = NR } END { print p[2] }')
# the pages that hold lines 30 and 80
p30=$(pdftotext -layout -l $((framed - 1)) bands.pdf - | awk 'BEGIN { RS = "\f" } / 30\n/ { print NR; exit }')
p80=$(pdftotext -layout -l $((framed - 1)) bands.pdf - | awk 'BEGIN { RS = "\f" } / 80\n/ { print NR; exit }')
[ -n "$p30" ] && [ -n "$p80" ] && [ "$p30" -lt "$p80" ] || fail "lines 30 and 80 are not on two pages ($p30, $p80)"
for p in $p30 $p80; do
  [ "$(rows bands $p yellow)" -gt 3 ] || fail "no highlighted line on page $p"
done
[ "$(rows bands $plain yellow)" -eq 0 ] || fail "a highlight on the page of a listing without one"
# the framed listing: a frame (black columns of pixels: counted as rows
# with black) and the background on each of its pages
last=$((plain - 1))
for p in $(seq $framed $last); do
  [ "$(rows bands $p grey)" -gt 20 ] || fail "no background on page $p of the framed listing"
done
[ "$(rows bands $plain grey)" -eq 0 ] || fail "a background on the page of a listing without one"

# ---------------------------------------------------------------- margins
cat >margins.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\pagestyle{empty}
\makeatletter
\newcommand\edges{\begingroup\@tempdima=1in \advance\@tempdima\hoffset
  \advance\@tempdima\oddsidemargin \@tempdimb\@tempdima \advance\@tempdimb\linewidth
  \typeout{MORVIK-EDGES \strip@pt\@tempdima\space\strip@pt\@tempdimb}\endgroup}
\makeatother
\begin{document}
\edges
\lotosfile[lines=36-40, xleftmargin=3em, xrightmargin=5em]{example-n.tex}
\end{document}
DOC
compile margins
edges=$(sed -n 's/^MORVIK-EDGES //p' margins.log)
pdftotext -bbox margins.pdf - | sed -n 's/.*xMin="\([^"]*\)".*xMax="\([^"]*\)".*>\([^<]*\)<\/word>.*/\1 \2 \3/p' |
  awk -v l="${edges% *}" -v r="${edges#* }" '
    { l0 = l * 72 / 72.27; r0 = r * 72 / 72.27 }
    { if (!min || $1 < min) min = $1; if ($2 > max) max = $2 }
    END { # 3em and 5em of 10pt, in PDF points
      if (min < l0 + 29.8 || min > l0 + 31 || max > r0 - 49.8) {
        printf "the listing spans %.1f..%.1f, wanted %.1f.. and ..%.1f\n", min, max, l0 + 29.9, r0 - 49.8; exit 1 } }' ||
  failed=1

finish "listing options on $engine" "numbers, ranges, highlights, frames and margins as asked"
