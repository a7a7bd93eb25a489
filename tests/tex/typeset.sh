#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets listings in one kind of document on one engine and checks the
# pages by the boxes of their words.
#
#   typeset.sh DOCUMENT ENGINE MORVIK LATEXDIR WORKDIR FIXTURES EXAMPLE [CORPUS]
#
# DOCUMENT is one of the kinds below, ENGINE pdflatex, lualatex or xelatex.
# The listings are the example (EXAMPLE) and fixtures/faults.lot, each with
# and without line numbers (morvik -n), and faults.lot again in a list (but
# with babel, which sets lists otherwise); "corpus" and "corpus2" set every
# .lot file of the folder CORPUS instead, and skip when there is none.
#
#   article    one column
#   twocolumn  article in two columns
#   ieeetran   IEEEtran, a publisher's two-column class
#   beamer     a frame, and a frame with allowframebreaks
#   minipages  two minipages side by side
#   table      two p cells of a tabular
#   french     babel french; also compared word for word with article
#   ngerman    babel ngerman; likewise
#   t1         T1 fonts (lmodern)
#   fontspec   fontspec (lualatex and xelatex only)
#   natural    twocolumn with the package option natural: instead of the
#              pages, the log must warn that the listings are too wide,
#              naming the widest line and by how much
#   excerpt    lines= of fixtures/excerpt.lot, with -n: an excerpt that
#              begins inside a comment sets it as comment text (a hyphen
#              stays a hyphen, a minus outside the comment a minus), with
#              the true line numbers and no line outside the range; FIRST-,
#              -LAST, the numbers hidden (numbers=false) and numbers given
#              to a fragment made without -n (numbers)
#   caption    captions with hyperref: the caption of a listing that breaks
#              across pages, and of one begun at the foot of a page, is on
#              the page of its first lines, just above them; \ref and
#              \listoflotos give its number and page, the label its anchor
#   options    numbers on the left in the margin (\lotossetup), numbersep,
#              numberstyle, numbers hidden, font, keywordfont, a float
#   unknown    an unknown option: instead of the pages, the error must name
#              it and the options there are
#   corpus     the real specifications in CORPUS, in one column
#   corpus2    the same in two columns
#
# Each document is compiled until its log asks for no rerun (at most five
# times).  The test fails on a LaTeX error, and when checkpage.awk finds two
# words of a page that overlap, a word off the paper or outside the columns
# the document writes to its log (MORVIK-REGION lines), a line number too
# near its text, or a missing word: every line number of every numbered
# listing (but in the corpus), and the words that follow gaps in
# faults.lot.  The comment of faults.lot must also read as its characters
# (ligatures.expect), but for the straight " in OT1 (pdflatex, but for
# t1), which has none.  Exit status 77: the engine, pdftotext (pdffonts for
# options), the class, hyperref (for caption) or
# the corpus is missing.

set -u
doc=$1 engine=$2 morvik=$3 latexdir=$4 work=$5 fixtures=$6 example=$7 corpus=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") fixtures=$(absolute "$fixtures")
example=$(absolute "$example")

skip() { echo "$*: skipped"; exit 77; }
for tool in $engine pdftotext kpsewhich; do
  command -v $tool >/dev/null 2>&1 || skip "$tool not found"
done
case $doc in
  ieeetran) kpsewhich IEEEtran.cls >/dev/null || skip "IEEEtran.cls not found" ;;
  beamer) kpsewhich beamer.cls >/dev/null || skip "beamer.cls not found" ;;
  french) kpsewhich french.ldf >/dev/null || skip "babel french not found" ;;
  ngerman) kpsewhich ngerman.ldf >/dev/null || skip "babel ngerman not found" ;;
  t1) kpsewhich lmodern.sty >/dev/null || skip "lmodern not found" ;;
  fontspec) [ $engine != pdflatex ] || skip "fontspec needs lualatex or xelatex"
            kpsewhich fontspec.sty >/dev/null || skip "fontspec not found" ;;
  caption) kpsewhich hyperref.sty >/dev/null || skip "hyperref not found" ;;
  options) command -v pdffonts >/dev/null 2>&1 || skip "pdffonts not found" ;;
  corpus*) [ -n "$corpus" ] && ls "$corpus"/*.lot >/dev/null 2>&1 || skip "no corpus in '$corpus'"
          corpus=$(absolute "$corpus") ;;
esac

rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$work" || exit 2
: >required.txt

# convert NAME SOURCE [-n]: NAME.tex from SOURCE; with -n its line numbers
# are required words
convert() {
  "$morvik" ${3:-} <"$2" >"$1.tex" || { echo "morvik failed on $2"; exit 1; }
  if [ "${3:-}" = -n ]; then
    awk 'END { for (i = 1; i <= NR; i++) print i }' "$2" >>required.txt
  fi
}
case $doc in corpus*) ;; excerpt|options|unknown)
  "$morvik" -n <"$fixtures/excerpt.lot" >excerpt-n.tex &&
    "$morvik" <"$fixtures/excerpt.lot" >excerpt.tex &&
    "$morvik" -n <"$fixtures/faults.lot" >faults-n.tex &&
    "$morvik" <"$fixtures/faults.lot" >faults.tex || { echo "morvik failed"; exit 1; } ;;
*)
  convert example "$example"
  convert example-n "$example" -n
  convert faults "$fixtures/faults.lot"
  convert faults-n "$fixtures/faults.lot" -n
  # the words after gaps, in both listings of faults.lot that every document
  # but caption sets
  [ $doc = caption ] ||
    for w in pastone pasttwo pastthree pastfour; do echo $w; echo $w; done >>required.txt
esac

# The regions of the page that words may lie in, written to the log.
# \morvikregion{PARITY}{LEFT}{RIGHT}, LEFT and RIGHT from the text's left
# edge, PARITY o or e; \morvikpageregion{PAGES}{LEFT}{RIGHT} for a page N
# or from page N+ on (one-sided documents).
regions='\makeatletter
\newcommand\morvikregion[3]{\begingroup
  \@tempdima=1in \advance\@tempdima\hoffset
  \ifx o#1\advance\@tempdima\oddsidemargin\else\advance\@tempdima\evensidemargin\fi
  \@tempdimb\@tempdima \advance\@tempdima #2\relax \advance\@tempdimb #3\relax
  \typeout{MORVIK-REGION \ifx o#1\if@twoside odd\else all\fi\else even\fi
    \space\strip@pt\@tempdima\space\strip@pt\@tempdimb}\endgroup}
\newcommand\morvikpageregion[3]{\begingroup
  \@tempdima=1in \advance\@tempdima\hoffset \advance\@tempdima\oddsidemargin
  \@tempdimb\@tempdima \advance\@tempdima #2\relax \advance\@tempdimb #3\relax
  \typeout{MORVIK-REGION #1\space\strip@pt\@tempdima\space\strip@pt\@tempdimb}\endgroup}
\newcommand\morvikcolumns{%
  \if@twocolumn
    \morvikregion o{0pt}{\columnwidth}%
    \morvikregion o{\dimexpr\columnwidth+\columnsep}{\textwidth}%
    \if@twoside
      \morvikregion e{0pt}{\columnwidth}%
      \morvikregion e{\dimexpr\columnwidth+\columnsep}{\textwidth}%
    \fi
  \else
    \morvikregion o{0pt}{\textwidth}%
    \if@twoside\morvikregion e{0pt}{\textwidth}\fi
  \fi}
\makeatother'
listings='\lotosfile{example-n.tex}
Text between.
\lotosfile{example.tex}
\begin{lotos}
\input{faults-n.tex}
\end{lotos}
\lotosfile{faults.tex}'

# out LINE...: writes each LINE as it is
out() { printf '%s\n' "$@"; }

body() {
  case $1 in
  article|twocolumn|ieeetran|t1|fontspec|french|ngerman|natural)
    case $1 in
      twocolumn|natural) out '\documentclass[twocolumn]{article}' ;;
      ieeetran) out '\documentclass{IEEEtran}' ;;
      *) out '\documentclass{article}' ;;
    esac
    case $1 in
      t1) out '\usepackage[T1]{fontenc}\usepackage{lmodern}' ;;
      fontspec) out '\usepackage{fontspec}' ;;
      french) out '\usepackage[french]{babel}' ;;
      ngerman) out '\usepackage[ngerman]{babel}' ;;
    esac
    if [ $1 = natural ]; then out '\usepackage[natural]{morvik}'; else out '\usepackage{morvik}'; fi
    out "$regions"
    out '\pagestyle{empty}'
    out '\begin{document}\morvikcolumns'
    out "$listings"
    # and in a list, but where babel changes lists (and their reference)
    case $doc in french|ngerman) ;; *)
      out '\begin{itemize}\item In a list \lotosfile{faults-n.tex}\end{itemize}'
      awk 'END { for (i = 1; i <= NR; i++) print i }' "$fixtures/faults.lot" >>required.txt
    esac
    out '\end{document}' ;;
  beamer)
    out '\documentclass{beamer}'
    out '\usepackage{morvik}'
    out "$regions"
    out '\setbeamertemplate{navigation symbols}{}'
    out '\makeatletter'
    out '\newcommand\morvikframe{\begingroup\@tempdimb\paperwidth \advance\@tempdimb-\beamer@rightmargin'
    out '  \typeout{MORVIK-REGION all \strip@pt\beamer@leftmargin\space\strip@pt\@tempdimb}\endgroup}'
    out '\makeatother'
    out '\begin{document}\morvikframe'
    out '\begin{frame}[allowframebreaks]\lotosfile{faults-n.tex}\end{frame}'
    out '\begin{frame}[allowframebreaks]\lotosfile{faults.tex}\end{frame}'
    out '\begin{frame}[allowframebreaks]\lotosfile{example-n.tex}\end{frame}'
    out '\begin{frame}[allowframebreaks]\lotosfile{example.tex}\end{frame}'
    out '\end{document}' ;;
  minipages)
    out '\documentclass{article}'
    out '\usepackage{morvik}'
    out "$regions"
    out '\pagestyle{empty}'
    out '\begin{document}'
    out '\morvikpageregion1{0pt}{.48\textwidth}\morvikpageregion1{.52\textwidth}{\textwidth}'
    out '\morvikpageregion{2+}{0pt}{\textwidth}'
    out '\noindent\begin{minipage}[t]{.48\textwidth}\lotosfile{faults-n.tex}\end{minipage}\hfill'
    out '\begin{minipage}[t]{.48\textwidth}\lotosfile{faults.tex}\end{minipage}'
    out '\par\noindent\begin{minipage}[t]{.48\textwidth}\lotosfile{faults.tex}\end{minipage}\hfill'
    out '\begin{minipage}[t]{.48\textwidth}\lotosfile{faults-n.tex}\end{minipage}'
    out '\newpage\lotosfile{example-n.tex}\lotosfile{example.tex}'
    out '\end{document}' ;;
  table)
    out '\documentclass{article}'
    out '\usepackage{morvik}'
    out "$regions"
    out '\pagestyle{empty}'
    out '\begin{document}'
    out '\morvikpageregion1{\tabcolsep}{\dimexpr\tabcolsep+.4\textwidth}'
    out '\morvikpageregion1{\dimexpr3\tabcolsep+.4\textwidth}{\dimexpr3\tabcolsep+.8\textwidth}'
    out '\morvikpageregion{2+}{0pt}{\textwidth}'
    out '\noindent\begin{tabular}{p{.4\textwidth}p{.4\textwidth}}'
    out '\lotosfile{faults-n.tex} & \lotosfile{faults.tex}'
    out '\end{tabular}\newpage'
    out '\noindent\begin{tabular}{p{.4\textwidth}p{.4\textwidth}}'
    out '\lotosfile{faults.tex} & \lotosfile{faults-n.tex}'
    out '\end{tabular}'
    out '\newpage\lotosfile{example-n.tex}\lotosfile{example.tex}'
    out '\end{document}' ;;
  excerpt)
    out '\documentclass{article}' '\usepackage{morvik}' "$regions" '\pagestyle{empty}'
    out '\begin{document}\morvikcolumns'
    out '\lotosfile[lines=5-9]{excerpt-n.tex}' '\lotosfile[lines=-2]{excerpt-n.tex}'
    out '\begin{lotos}[lines=8-, numbers]' '\input{excerpt.tex}' '\end{lotos}'
    out '\lotosfile[lines=5-9, numbers=false]{excerpt-n.tex}'
    out '\end{document}'
    # the numbers of lines 5 to 9, 1 and 2, and 8 to 10, and no other
    printf '=%s\n' 1 2 5 6 7 8 8 9 9 10 >>required.txt
    printf '!%s\n' 3 4 hiddenabove openingline well−known x−y >>required.txt
    # lines 5 to 7 of the first and the last listing: hyphens in the
    # comment, a minus sign outside
    for w in well-known x-y - −; do echo "$w"; echo "$w"; done >>required.txt ;;
  caption)
    out '\documentclass{article}' '\usepackage{morvik}' '\usepackage{hyperref}' "$regions"
    out '\pagestyle{empty}\flushbottom'
    out '\begin{document}\morvikcolumns'
    out '\listoflotos'
    out 'See listing \ref{lst:window} and listing \ref{lst:keep}.'
    out '\lotosfile[caption={Windowcaption}, label=lst:window]{example-n.tex}'
    out '\newpage\vspace*{\dimexpr\textheight-3\baselineskip\relax}'
    out '\lotosfile[caption={[Keepentry]Keepcaption}, label=lst:keep]{faults-n.tex}'
    out '\end{document}' ;;
  options)
    out '\documentclass{article}' '\usepackage{morvik}' "$regions" '\pagestyle{empty}'
    out '\lotossetup{numberside=left, numbersep=12pt}'
    out '\begin{document}\morvikcolumns\morvikregion o{-3em}{0pt}'
    out '\lotosfile[font=\scriptsize]{faults-n.tex}'
    out '\lotosfile[numberside=right, numberstyle=\sffamily\tiny]{faults-n.tex}'
    out '\begin{lotos}[numbers=false]' '\input{faults-n.tex}' '\end{lotos}'
    out '\lotosfile[font=\tiny, keywordfont=\itshape]{faults.tex}'
    out 'Floatanchor \lotosfile[float=t, caption=Floatcaption]{excerpt.tex}'
    out '\end{document}'
    # the numbers of the first two listings, none of the others
    for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo "=$i"; echo "=$i"; done >>required.txt ;;
  unknown)
    out '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
    out '\lotosfile[lines=2-3, colour=red]{faults.tex}' '\end{document}' ;;
  corpus|corpus2)
    if [ $1 = corpus2 ]; then out '\documentclass[twocolumn]{article}'
    else out '\documentclass{article}'; fi
    out '\usepackage{morvik}'
    out "$regions"
    out '\pagestyle{empty}'
    out '\begin{document}\morvikcolumns'
    i=0
    for f in "$corpus"/*.lot; do
      i=$((i + 1))
      # no required line numbers: pdftotext leaves out words of the
      # densest pages, where long lines scale a listing down to type of a
      # point or less
      "$morvik" <"$f" >c$i.tex && "$morvik" -n <"$f" >c$i-n.tex ||
        { echo "morvik failed on $f"; exit 1; }
      out "\\lotosfile{c$i.tex}\\lotosfile{c$i-n.tex}"
    done
    out '\end{document}' ;;
  *) echo "typeset.sh: unknown document $1" >&2; exit 2 ;;
  esac
}

# compile NAME: typesets NAME.tex until no rerun is asked for
compile() {
  runs=0
  while :; do
    runs=$((runs + 1))
    max_print_line=10000 TEXINPUTS="$latexdir:" $engine -interaction=nonstopmode -halt-on-error "$1.tex" \
      </dev/null >"$1.stdout" 2>&1
    status=$?
    if [ $status -ne 0 ] || grep -q '^!' "$1.log" || [ ! -s "$1.pdf" ]; then
      echo "$engine failed on $work/$1.tex (status $status):"
      grep -A8 '^!' "$1.log" | head -40
      exit 1
    fi
    grep -q 'Rerun to get' "$1.log" || break
    [ $runs -lt 5 ] || { echo "$1.tex still asks for a rerun after $runs runs"; exit 1; }
  done
  echo "$engine: $1.tex in $runs runs"
}

# check NAME: the words of NAME.pdf
check() {
  grep '^MORVIK-REGION' "$1.log" | sed 's/^MORVIK-REGION/region/' >"$1.regions"
  pdftotext -bbox "$1.pdf" "$1.html" || exit 1
  awk -v mode=words -f "$here/checkpage.awk" "$1.html" | LC_ALL=C sort -k1,1n -k3,3n -k2,2n >"$1.words"
  awk -f "$here/checkpage.awk" "$1.regions" "$1.html" "$1.words" required.txt || {
    echo "(pages: $work/$1.pdf)"; failed=1; }
}

failed=0
body $doc >doc.tex || exit 1
if [ $doc = unknown ]; then
  max_print_line=10000 TEXINPUTS="$latexdir:" $engine -interaction=nonstopmode -halt-on-error doc.tex \
    </dev/null >doc.stdout 2>&1 && { echo "an unknown option was accepted"; exit 1; }
  text=$(awk '/^! Package morvik Error:/ { t = $0; next }
              /^\(morvik\)/ && t != "" { sub(/^\(morvik\) */, ""); t = t " " $0; next }
              t != "" { print t; t = "" }' doc.log)
  echo "$text"
  case $text in
    *"\\lotosfile: unknown option 'colour'. The options are: background, breakindent, breakmark, caption,"*"xleftmargin and xrightmargin."*)
      echo "passed: unknown on $engine"; exit 0 ;;
  esac
  echo "FAILED: no error that names the option and the options there are"; exit 1
fi
compile doc
if [ $doc = natural ]; then
  # the warnings, one line each; faults.lot line 5 is the widest, with its
  # number too
  awk '/^Package morvik Warning/ { if (t != "") print t; t = $0; next }
       /^\(morvik\)/ && t != "" { sub(/^\(morvik\) */, ""); t = t " " $0; next }
       { if (t != "") print t; t = "" }' doc.log >warnings.txt
  cat warnings.txt
  for listing in 1 2 3 4; do
    line=157; [ $listing -le 2 ] || line=5
    grep -Eq "Listing $listing \([^)]*\) is too wide: its widest line, line $line, is [0-9.]+pt wider than the line width \([0-9.]+pt\)" warnings.txt ||
      { echo "no warning that names line $line of listing $listing"; failed=1; }
  done
  grep -q 'Overfull' doc.log && { echo "overfull boxes besides the warning"; failed=1; }
  [ $failed -eq 0 ] || exit 1
  echo "passed: natural on $engine"; exit 0
fi
check doc

# words LIST: the lines of doc.words whose text is one of LIST
words() { awk -v list=" $* " '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) } index(list, " " t " ")' doc.words; }
case $doc in
caption)
  pdftotext -enc UTF-8 doc.pdf doc.txt || exit 1
  grep -q 'See listing 1 and listing 2\.' doc.txt || { echo "no resolved \\ref in the text"; failed=1; }
  grep -q 'Listing 2: Keepcaption' doc.txt || { echo "no caption 'Listing 2: Keepcaption'"; failed=1; }
  # the caption is on the page of the first two lines, above them: the
  # first numbers after it there are 1 and 2 (but for the 80 of faults.lot)
  for c in Windowcaption Keepcaption; do
    b=$(awk -v w=$c '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) }
      t == w { at = NR; p = $1; n = 0; s = "" }
      at && NR > at && $1 == p && t ~ /^[0-9]+$/ && t != 80 && n++ < 2 { s = s " " t }
      END { print s }' doc.words)
    [ "$b" = " 1 2" ] || { echo "the first numbers after $c on its page are not 1 and 2:$b"; failed=1; }
  done
  # \listoflotos gives the page of each caption (its last word)
  for pair in Windowcaption:Windowcaption Keepentry:Keepcaption; do
    entry=${pair%:*} caption=${pair#*:}
    cpage=$(words $caption | tail -1 | cut -d' ' -f1)
    listed=$(awk -v w=$entry '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) }
      t == w && !p { p = $1; y = $3 } p && $1 == p && $3 == y { last = t } END { print last }' doc.words)
    [ -n "$cpage" ] && [ "$listed" = "$cpage" ] ||
      { echo "\\listoflotos gives page '$listed' for $caption, on page '$cpage'"; failed=1; }
  done
  # the listing with the caption breaks across pages
  last=$(words 238 | tail -1 | cut -d' ' -f1)
  [ "${last:-0}" -gt "$(words Windowcaption | tail -1 | cut -d' ' -f1)" ] ||
    { echo "the captioned listing does not break across pages"; failed=1; }
  # hyperref: the labels have anchors, and every link has its target
  grep -q 'newlabel{lst:keep}{{2}{[0-9]*}{Keepentry}{lotos\.[0-9]*}' doc.aux ||
    { echo "no anchor for lst:keep in doc.aux"; failed=1; }
  grep -Eiq 'warning.*(dest|destination|anchor)' doc.log &&
    { echo "hyperref destinations missing:"; grep -Ei 'warning.*(dest|destination|anchor)' doc.log; failed=1; } ;;
options)
  left=$(awk 'NR == 1 { print $3; exit }' doc.regions)
  # numbers on the left: all of the first listing, inside its width (not
  # in the margin, where they would print over what stands left of it),
  # at least numbersep (12pt) from the text
  text=$(words process | awk 'NR == 1 { print $2 }')
  words 1 2 3 4 5 6 7 8 9 10 11 12 | awk -v left="$left" -v text="$text" '
    $2 >= left * 72 / 72.27 - .5 && $4 < text { l++; if (text - $4 < 11.9) near++ }
    END { if (l != 12 || near) { printf "%d numbers left of the text within the listing, %d too near it\n", l, near; exit 1 } }' ||
    failed=1
  # font=\tiny: the fourth listing is smaller
  words pastone | awk '{ h = $5 - $3; if (NR == 1 || h < min) min = h; if (h > max) max = h }
    END { if (!(min < 0.75 * max)) { print "font=\\tiny has not made a listing smaller"; exit 1 } }' || failed=1
  # keywordfont=\itshape, numberstyle=\sffamily
  pdffonts doc.pdf >fonts.txt || exit 1
  grep -Eiq 'cmti|italic' fonts.txt || { echo "no italic keywords"; failed=1; }
  grep -Eiq 'cmss|sans' fonts.txt || { echo "no sans-serif numbers"; failed=1; }
  # the float is at the top of its page
  fp=$(words Floatcaption | cut -d' ' -f1,3)
  awk -v p="${fp% *}" -v y="${fp#* }" '$1 == p && $3 < y - 1 { print "above the float:", $0; bad = 1 } END { exit bad }' doc.words ||
    failed=1 ;;
esac

# The comment of faults.lot reads as its characters.
case $doc in corpus*|excerpt|caption|options) ;; *)
  pdftotext -enc UTF-8 doc.pdf doc.txt || exit 1
  if [ $engine = pdflatex ] && [ $doc != t1 ]; then
    grep -v '"' "$fixtures/ligatures.expect"  # OT1 has no straight "
  else
    cat "$fixtures/ligatures.expect"
  fi >expect.txt
  missing=0
  while IFS= read -r line; do
    grep -qF -- "$line" doc.txt || { echo "not in the PDF: $line"; missing=1; }
  done <expect.txt
  if [ $missing -eq 0 ]; then
    echo "$(wc -l <expect.txt) character sequences read as themselves"
  else
    echo "(text of the PDF: $work/doc.txt)"; failed=1
  fi
esac

# A language changes nothing in a listing: the same words at the same places
# as in the same document without babel.
case $doc in french|ngerman)
  body article >plain.tex || exit 1
  compile plain
  check plain
  if ! cmp -s doc.words plain.words; then
    echo "with babel $doc the listings differ from those without:"
    diff plain.words doc.words | head -20
    failed=1
  else
    echo "$(wc -l <doc.words) words at the same places as without babel"
  fi
esac
[ $failed -eq 0 ] || { echo "FAILED: $doc on $engine"; exit 1; }
echo "passed: $doc on $engine"
