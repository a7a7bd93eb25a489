#!/bin/sh
# SPDX-License-Identifier: MIT
# Captions of listings in one kind of document on one engine, checked by
# the boxes and the text of the words on the pages and by the log.
#
#   captions.sh CASE ENGINE MORVIK LATEXDIR WORKDIR
#   captions.sh --cases     prints the cases of the table below, for CMake
#
# Most documents set a figure with the caption "Alpha figcap" and a listing
# with the caption "Alpha lotcap"; where the case says "look", the two
# captions must look alike: the same label after the name ("1:", "1.",
# ":"), its last word in the same size (and, when it reads the same, the
# same width: the same font), and "Alpha" in the same size and font.
#
#   article      article
#   caption      the caption package, labelfont=bf, labelsep=period,
#                font=small
#   captionsetup the same, and \captionsetup[lotos]{labelsep=colon,
#                textfont=it} for the listings only
#   report       report: the listing is numbered in its chapter, 1.1
#   ieeetran     IEEEtran
#   llncs        llncs, whose \maketitle steps the chapter counter: the
#                listing is numbered 1, as its figures are
#   acmart       acmart (which loads the caption package)
#   memoir       memoir, numbered 1.1; its table of contents lists the
#                list of listings, as it lists memoir's own lists
#   scrartcl     KOMA-Script
#   beamer       beamer; \listoflotos prints nothing, with one warning
#   cleveref     \cref and \Cref, cleveref loaded after morvik (with
#                hyperref) and before it (cleveref.before), and in French
#                (cleveref.french)
#   french       babel french: the name of a listing and of the list
#   ngerman      babel ngerman: likewise
#   otherlanguage  a caption inside otherlanguage{ngerman} in an English
#                document reads in the list of listings as in the text
#   renamed      babel french and \renewcommand\lotosname in the preamble
#   labelonly    a label without a caption: a warning that names the
#                listing, by its file (\lotosfile, \lotosinput) or by its
#                line (the environment)
#   floatstar    float=*t in a twocolumn document: across both columns
#   floathere    float=H: set where it stands, between the text around it
#   order        a listing in a float (float=t) after a captioned one set in
#                the text: it is not set above it on its page, and the list
#                of listings has them in the order of their numbers
#
# The test fails on a LaTeX error or a check that fails.  Exit status 77:
# the engine, pdftotext or the class or package that the case needs is
# missing (it prints which).

set -u
. "$(dirname "$0")/lib.sh"
if [ "${1:-}" = --cases ]; then cases_of "$0"; exit 0; fi
case=$1 engine=$2 morvik=$3 latexdir=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")

skip() { echo "$*: skipped"; exit 77; }
need $engine pdftotext kpsewhich
# needs FILE...: each one a file TeX finds
needs() { for f; do kpsewhich "$f" >/dev/null || skip "$f not found"; done; }

# The case's table row: the class line, the preamble after it, the name of
# a figure and of a listing in the caption, and whether the captions must
# look alike.
class='\documentclass{article}' preamble= figname=Figure name=Listing look=yes
case $case in
  article) ;;
  caption) needs caption.sty
    preamble='\usepackage[labelfont=bf,labelsep=period,font=small]{caption}' ;;
  captionsetup) needs caption.sty; look=no
    preamble='\usepackage[labelfont=bf,labelsep=period,font=small]{caption}
\captionsetup[lotos]{labelsep=colon,textfont=it}' ;;
  report) class='\documentclass{report}' ;;
  ieeetran) needs IEEEtran.cls
    class='\documentclass{IEEEtran}' figname=Fig. ;;
  llncs) needs llncs.cls
    class='\documentclass{llncs}' figname=Fig. ;;
  acmart) needs acmart.cls caption.sty float.sty
    class='\documentclass[acmsmall]{acmart}' figname=Fig. ;;
  memoir) needs memoir.cls
    class='\documentclass{memoir}' ;;
  scrartcl) needs scrartcl.cls
    class='\documentclass{scrartcl}' ;;
  beamer) needs beamer.cls
    class='\documentclass{beamer}' ;;
  cleveref) needs cleveref.sty hyperref.sty; look=no ;;
  cleveref.before) needs cleveref.sty; look=no ;;
  cleveref.french) needs cleveref.sty french.ldf; look=no
    preamble='\usepackage[french]{babel}' ;;
  french) needs french.ldf
    preamble='\usepackage[french]{babel}' figname=Figure name=Spécification ;;
  ngerman) needs ngerman.ldf
    preamble='\usepackage[ngerman]{babel}' figname=Abbildung name=Spezifikation ;;
  otherlanguage) needs ngerman.ldf english.ldf; look=no
    preamble='\usepackage[ngerman,english]{babel}' ;;
  renamed) needs french.ldf
    preamble='\usepackage[french]{babel}' figname=Figure name=Programme ;;
  floatstar) class='\documentclass[twocolumn]{article}' look=no ;;
  labelonly|floathere|order) look=no ;;
  *) echo "captions.sh: unknown case $case" >&2; exit 2 ;;
esac
# accented letters and ligatures that pdftotext reads, on pdflatex too
case $case in french|ngerman|otherlanguage|renamed|cleveref.french)
  if [ $engine = pdflatex ]; then
    needs lmodern.sty
    preamble="\\usepackage[T1]{fontenc}\\usepackage{lmodern}
$preamble"
  fi ;;
esac

rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$work" || exit 2
cat >spec.lot <<'EOF'
process Buf [put, get] : noexit :=
  put ?x:Nat; get !x; Buf [put, get]
endproc
EOF
# one line wider than a column of a twocolumn page, narrower than the page
cat >wide.lot <<'EOF'
process Wide [first, second, third, fourth] (x, y : Nat) : noexit := first !x; second !y; stop
endproc
EOF
"$morvik" <spec.lot >spec.tex && "$morvik" <wide.lot >wide.tex || { echo "morvik failed"; exit 1; }

# out LINE...: writes each LINE as it is
out() { printf '%s\n' "$@"; }
figure='\begin{figure}[h]\centering\rule{2cm}{4mm}\caption{Alpha figcap}\label{fig:a}\end{figure}'
listing='\lotosfile[caption={Alpha lotcap}, label=lst:a]{spec.tex}'

body() {
  out "$class"
  [ -z "$preamble" ] || out "$preamble"
  case $case in
    cleveref) out '\usepackage{morvik}\usepackage{hyperref}\usepackage{cleveref}' ;;
    cleveref.before) out '\usepackage{cleveref}\usepackage{morvik}' ;;
    cleveref.french) out '\usepackage{morvik}\usepackage{cleveref}' ;;
    labelonly) out '\usepackage{morvik}' "\\renewcommand\\lotosmorvik{'$morvik'}" ;;
    renamed) out '\usepackage{morvik}' '\renewcommand\lotosname{Programme}' ;;
    *) out '\usepackage{morvik}' ;;
  esac
  out '\makeatletter'
  out '\typeout{MORVIK-TEXT \strip@pt\dimexpr 1in+\hoffset+\oddsidemargin\relax\space'
  out '  \strip@pt\textwidth\space\strip@pt\columnwidth}'
  out '\makeatother'
  case $case in
    llncs) out '\title{Title}\author{Author}\institute{Institute}' ;;
    acmart) out '\title{Title}\author{Author}' ;;
  esac
  out '\begin{document}'
  case $case in
  llncs|acmart) out '\maketitle' "$figure" 'Text.' "$listing" ;;
  report) out '\chapter{One}' "$figure" 'Text.' "$listing" ;;
  memoir) out '\tableofcontents*' '\listoflotos' '\chapter{One}' "$figure" 'Text.' "$listing" ;;
  beamer)
    out '\begin{frame}' "$figure" "$listing" '\end{frame}'
    out '\begin{frame}\listoflotos\end{frame}' ;;
  cleveref|cleveref.before)
    out "$listing" 'See \cref{lst:a} and \Cref{lst:a}.' ;;
  cleveref.french)
    # no colon in the label: babel French makes it active, which cleveref
    # does not take in a label
    out '\lotosfile[caption={Alpha lotcap}, label=lsta]{spec.tex}' 'Voir \cref{lsta} et \Cref{lsta}.' ;;
  french|ngerman|renamed)
    out '\listoflotos' "$figure" 'Text.' "$listing" ;;
  otherlanguage)
    out '\listoflotos' 'Text.'
    out '\begin{otherlanguage}{ngerman}'
    out '\lotosfile[caption={gro"se lotcap}]{spec.tex}'
    out '\end{otherlanguage}' ;;
  labelonly)
    out '\lotosfile[label=lst:file]{spec.tex}'
    out '\lotosinput[label=lst:input]{spec.lot}'
    out '\begin{lotos}[label=lst:env]'
    out '\input{spec.tex}'
    out '\end{lotos}'
    out 'See \ref{lst:file}.' ;;
  floatstar)
    i=0; while [ $i -lt 12 ]; do out 'Text of the first column, long enough to fill a few lines of it here.'; i=$((i + 1)); done
    out '\lotosfile[float=*t, caption={Alpha lotcap}]{wide.tex}'
    i=0; while [ $i -lt 80 ]; do out 'More text that fills the columns of the page after the float.'; i=$((i + 1)); done ;;
  order)
    out '\lotosfile[caption={Firstmark lotcap}]{spec.tex}' 'Text.'
    out '\lotosfile[float=t, caption={Secondmark lotcap}]{spec.tex}' 'Text.'
    out '\clearpage\listoflotos' ;;
  floathere)
    out 'Beforemark.'
    out '\lotosfile[float=H, caption={Alpha lotcap}]{spec.tex}'
    out 'Aftermark.' ;;
  *) out "$figure" 'Text.' "$listing" ;;
  esac
  out '\end{document}'
}

failed=0
checks=all  # fail (lib.sh) goes on after a failed check
shellescape=
[ $case != labelonly ] || shellescape=-shell-escape
body >doc.tex || exit 2
# until no rerun is asked for, at least twice: for the list of listings and
# the references
compile_tex -runs 2-5 -settle -wide -pdf -halt-on-error $shellescape doc || finish "$case on $engine"
echo "$engine: doc.tex in $runs runs"
pdftotext -enc UTF-8 -layout doc.pdf doc.txt 2>>pdftotext.err || exit 1
pdftotext -enc UTF-8 -bbox doc.pdf doc.html 2>>pdftotext.err || exit 1
awk -v mode=words -f "$here/checkpage.awk" doc.html |
  LC_ALL=C sort -k1,1n -k3,3n -k2,2n >doc.words
# the log's messages, each on one line
awk '/^(Package|Class) [^ ]* Warning/ { if (t != "") print t; t = $0; next }
     /^\([a-zA-Z]*\) / && t != "" { sub(/^\([a-zA-Z]*\) */, ""); t = t " " $0; next }
     { if (t != "") print t; t = "" }' doc.log >warnings.txt

# text REGEX...: each a line of the text of the PDF (extended regex)
text() { for r; do grep -Eq -- "$r" doc.txt || fail "not in the text of the PDF: $r"; done; }
# notext REGEX...: none
notext() { for r; do ! grep -Eq -- "$r" doc.txt || fail "in the text of the PDF: $r"; done; }

# The captions' looks.  For the caption line of each mark: the words
# before "Alpha" (the label), less the name, must be the same; the last of
# them of the same height (and width, when it reads the same); "Alpha" of
# the same width and height.  compare differ: "Alpha" of another width,
# and the labels not compared.
compare() {
  awk -v figname="$figname" -v name="$name" -v alpha="${1:-same}" '
  { n++; p[n] = $1; x0[n] = $2; y0[n] = $3; x1[n] = $4; y1[n] = $5
    t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t); w[n] = t }
  function abs(v) { return v < 0 ? -v : v }
  # the caption holding MARK: its label and the boxes of its last word
  # and of "Alpha", in lab[K], lw[K], lh[K], last[K], aw[K], ah[K]
  function caption(mark, k,   i, m, c, j, cnt, order, tmp, a, l) {
    for (i = 1; i <= n; i++) if (w[i] == mark) m = i
    if (!m) { print "no caption with " mark; bad = 1; return }
    c = (y0[m] + y1[m]) / 2; cnt = 0
    for (i = 1; i <= n; i++)
      if (p[i] == p[m] && abs((y0[i] + y1[i]) / 2 - c) < 2) order[++cnt] = i
    for (i = 2; i <= cnt; i++)
      for (j = i; j > 1 && x0[order[j]] < x0[order[j - 1]]; j--) {
        tmp = order[j]; order[j] = order[j - 1]; order[j - 1] = tmp }
    lab[k] = ""
    for (j = 1; j <= cnt; j++) {
      i = order[j]
      if (w[i] == "Alpha") { a = i; break }
      lab[k] = lab[k] w[i]; l = i
    }
    if (!a || !l) { print "no label before Alpha in the caption of " mark ": " lab[k]; bad = 1; return }
    last[k] = w[l]; lw[k] = x1[l] - x0[l]; lh[k] = y1[l] - y0[l]
    aw[k] = x1[a] - x0[a]; ah[k] = y1[a] - y0[a]
  }
  END {
    caption("figcap", "f"); caption("lotcap", "l")
    if (bad) exit 1
    f = lab["f"]; l = lab["l"]; fn = figname; ln = name; gsub(/ /, "", fn); gsub(/ /, "", ln)
    printf "figure: %s (%.2f x %.2f), Alpha %.2f x %.2f\n", f, lw["f"], lh["f"], aw["f"], ah["f"]
    printf "listing: %s (%.2f x %.2f), Alpha %.2f x %.2f\n", l, lw["l"], lh["l"], aw["l"], ah["l"]
    if (index(f, fn) != 1) { print "the figure caption does not begin with " figname; bad = 1 }
    if (index(l, ln) != 1) { print "the listing caption does not begin with " name; bad = 1 }
    if (alpha == "same" && substr(f, length(fn) + 1) != substr(l, length(ln) + 1)) {
      print "the labels differ after the names"; bad = 1 }
    if (abs(lh["f"] - lh["l"]) > 0.3) { print "the labels are of different sizes"; bad = 1 }
    if (last["f"] == last["l"] && abs(lw["f"] - lw["l"]) > 0.3) {
      print "the labels are in different fonts"; bad = 1 }
    if (abs(ah["f"] - ah["l"]) > 0.3) { print "the caption texts are of different sizes"; bad = 1 }
    if (alpha == "same" && abs(aw["f"] - aw["l"]) > 0.3) {
      print "the caption texts are in different fonts"; bad = 1 }
    if (alpha == "differ" && abs(aw["f"] - aw["l"]) <= 0.3) {
      print "the caption texts are in the same font"; bad = 1 }
    exit bad
  }' doc.words || failed=1
}

[ $look = no ] || compare
# word WORD: page, left, top, right, bottom of the first word WORD
word() { awk -v w="$1" '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) }
  t == w { print $1, $2, $3, $4, $5; exit }' doc.words; }

case $case in
article) text 'Listing 1: Alpha lotcap' ;;
caption) text 'Listing 1\. Alpha lotcap' 'Figure 1\. Alpha figcap' ;;
captionsetup)
  text 'Listing 1: Alpha lotcap' 'Figure 1\. Alpha figcap'
  compare differ ;;
report|memoir) text 'Listing 1\.1: Alpha lotcap' ;;
ieeetran) text 'Listing 1\. +Alpha lotcap' ;;
llncs|acmart) text 'Listing 1\. +Alpha lotcap'; notext 'Listing 1\.1' ;;
scrartcl) text 'Listing 1: Alpha lotcap' ;;
beamer)
  text 'Listing: Alpha lotcap'
  n=$(grep -c 'listoflotos prints nothing in beamer' warnings.txt)
  [ "$n" -eq 1 ] || fail "$n warnings about \\listoflotos in beamer, wanted 1" ;;
cleveref|cleveref.before) text 'See listing 1 and Listing 1\.' ;;
cleveref.french) text 'Voir spécification 1 et Spécification 1\.' ;;
french)
  text 'Spécification 1.*Alpha lotcap' 'Liste des spécifications' '^ *1 +Alpha lotcap' ;;
ngerman)
  text 'Spezifikation 1.*Alpha lotcap' 'Verzeichnis der Spezifikationen' '^ *1 +Alpha lotcap' ;;
renamed) text 'Programme 1.*Alpha lotcap' ;;
otherlanguage)
  text 'List of Listings' 'Spezifikation 1: große lotcap' '^ *1 +große lotcap'
  notext 'gro"' ;;
labelonly)
  line=$(grep -n 'begin{lotos}' doc.tex | cut -d: -f1)
  for w in "listing of spec.tex has label=lst:file but no caption" \
           "listing of spec.lot has label=lst:input but no caption" \
           "listing on input line $line has label=lst:env but no caption"; do
    grep -qF "$w" warnings.txt || fail "no warning: The $w"
  done ;;
floatstar)
  set -- $(sed -n 's/^MORVIK-TEXT //p' doc.log)
  left=$1 textwidth=$2 columnwidth=$3
  set -- $(word lotcap)
  [ $# -eq 5 ] || { fail "no caption"; set -- 0 0 0 0 0; }
  # the longest line of the listing ends right of the first column, and
  # the caption is centred on the page, not on a column
  wide=$(awk -v p=$1 -v l=$left -v c=$columnwidth '$1 == p && $6 == "stop" && $4 > (l + c) * 72 / 72.27 { print "yes" }' doc.words)
  [ "$wide" = yes ] || fail "the listing does not reach past the first column"
  awk -v p=$1 -v y=$3 -v l=$left -v t=$textwidth '
    $1 == p && $3 == y { if (!n++) a = $2; b = $4 }
    END { m = (a + b) / 2; c = (l + t / 2) * 72 / 72.27; d = m - c
      if (d < -2 || d > 2) { printf "the caption is centred at %.1f bp, the page at %.1f bp\n", m, c; exit 1 } }' doc.words ||
    failed=1 ;;
floathere)
  b=$(word Beforemark.) c=$(word lotcap) a=$(word Aftermark.)
  echo "$b / $c / $a" | awk '{ if (!($1 == $7 && $7 == $13 && $3 < $9 && $9 < $15)) { print "the caption is not between the text before and after it:", $0; exit 1 } }' ||
    failed=1 ;;
esac
case $case in order)
  f=$(grep -n '^ *1 *Firstmark lotcap' doc.txt | cut -d: -f1)
  s=$(grep -n '^ *2 *Secondmark lotcap' doc.txt | cut -d: -f1)
  [ -n "$f" ] && [ -n "$s" ] && [ "$f" -lt "$s" ] ||
    fail "the list of listings does not have 1 before 2 (lines '$f' and '$s')"
  echo "$(word Firstmark) $(word Secondmark)" | awk '{ if ($1 > $6 || ($1 == $6 && $3 > $8)) { print "listing 2 is set above listing 1:", $0; exit 1 } }' ||
    failed=1 ;;
esac
case $case in memoir)
  # memoir's table of contents lists the list of listings, with its page
  text '^ *List of Listings +[0-9ivx]+ *$' 'Listing 1\.1' ;;
esac

finish "$case on $engine"
