#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks what authors meet in documents of their own.
#
#   authors.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# - A document compiled with babel french (which makes : active), then
#   without it: the .aux that french's run wrote is read without an error.
# - Definitions named with underscores (dev_full, LOTOS_TYPE, P_0 ...
#   P_99), with hyperref: the list of definitions, the index (makeindex,
#   and xindy where it is installed) and \lotosref print and sort them as
#   they are written, with no error.
# - A top-level definition that a nested one of the same name shadows:
#   lines={process Sender}, lines={process /Sender} and \lotosref{Sender}
#   are the top-level one, Protocol/Sender the nested one.
# - A paragraph that runs into a scaled listing (fit=scale, two columns)
#   keeps its line spacing; only the listing's lines come closer.
# - lotoscode in a beamer frame without [fragile], and inside \fbox: an
#   error that says why, the rest of the document set (the fragile frame
#   after it too).
# - lines= by name for a fragment without its file of definitions: the
#   error names the missing file.
# - Overleaf and arXiv: the document and its folder of copies alone, no
#   sources, no morvik, no shell escape, compiled as -jobname=output with
#   the package option folder=_morvik-doc: the same text as the document
#   that made the copies.
# - An inline piece longer than the line breaks at its spaces (no overfull
#   line), and inside \emph it is upright, as listings are; a piece cut by
#   its delimiter | at ||| is a warning.
# - highlight= of lines a listing does not show is a warning; an excerpt
#   by a name that is not defined is the error alone.
# - A listing of three lines at the foot of a page is never split 2 + 1 or
#   1 + 2: it keeps two lines together at either end.
# - A piece in a memoir chapter title keeps its case in the running head,
#   which memoir sets in capitals.
# Exit status 77: ENGINE or pdftotext is missing.
set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need "$engine" pdftotext
fresh_work

# run DOCUMENT: compiles DOCUMENT.tex with shell escape; no_errors checks it
run() {
  PATH=$work/bin:$PATH TEXINPUTS="$latexdir:" \
    "$engine" -shell-escape -interaction=nonstopmode "$1.tex" </dev/null >tex.out 2>&1
  status=$?
}
no_errors() {
  [ $status -eq 0 ] && ! grep -q '^!' "$1.log" || { grep -A4 '^!' "$1.log" | head -20; fail "errors ($2)"; }
}

# babel french, then without it
mkdir "$work/french" && cd "$work/french" || exit 2
printf '%s\n' '\documentclass{article}' '\usepackage[T1]{fontenc}' '\usepackage[french]{babel}' \
  '\usepackage{morvik}' '\begin{document}' 'Texte.' '\begin{lotos}' 'process P : exit :=\\' \
  '\end{lotos}' '\end{document}' >doc.tex
run doc; run doc; no_errors doc "with babel french"
sed -i '/babel/d' doc.tex
run doc; no_errors doc "the .aux of a run with babel french, read without it"

# underscores in the names of definitions
mkdir "$work/names" && cd "$work/names" || exit 2
{
  printf '%s\n' 'specification dev_full [g] : noexit' 'behaviour stop' 'where' \
    'process dev_send [g] : noexit := stop endproc'
  for i in $(seq 0 99); do printf 'process P_%s [g] : noexit := stop endproc\n' $i; done
  printf '%s\n' 'type LOTOS_TYPE is sorts s_1 endtype' 'endspec'
} >spec.lot
printf '%s\n' '\documentclass{article}' '\usepackage[T1]{fontenc}' '\usepackage{makeidx}\makeindex' \
  '\usepackage{morvik}' '\usepackage{hyperref}' '\begin{document}' '\listoflotosdefinitions' \
  '\lotosinput[index]{spec.lot}' 'See \lotosref{dev_send} and \lotosref{P_7}.' '\printindex' \
  '\end{document}' >doc.tex
indexers=makeindex
command -v texindy >/dev/null 2>&1 && indexers="$indexers texindy"
for indexer in $indexers; do
  rm -f doc.aux doc.lld doc.idx doc.ind
  run doc; $indexer -q doc.idx; run doc; $indexer -q doc.idx; run doc
  no_errors doc "names with underscores, $indexer"
  text=$(pdftotext doc.pdf - | tr -s ' \n' '  ')
  for entry in 'dev_send, process' 'P_0, process' 'P_99, process' 'LOTOS_TYPE, type'; do
    [ "$(pdftotext doc.pdf - | grep -c "^$entry")" -eq 2 ] ||
      fail "$entry is not in the list and the index as written ($indexer): $text"
  done
  case $text in *'See 4 and 12.'*) ;; *) fail "\\lotosref of names with underscores ($indexer): $text" ;; esac
  # sorted by their text: P_0, P_1, P_10, ... as the characters go
  # (makeindex), or with their numbers in order (xindy)
  grep -o 'morvikname {P_[0-9]*}' doc.ind | sed 's/.*{//; s/}//' >sorted.txt
  [ "$(wc -l <sorted.txt)" -eq 100 ] || fail "not 100 entries P_N in doc.ind ($indexer)"
  LC_ALL=C sort sorted.txt | cmp -s - sorted.txt || LC_ALL=C sort -V sorted.txt | cmp -s - sorted.txt ||
    fail "the index is not sorted by the names ($indexer)"
done
# a top-level definition and a nested one of the same name
mkdir "$work/shadow" && cd "$work/shadow" || exit 2
printf '%s\n' 'specification Top [a] : noexit' 'behaviour Protocol [a]' 'where' \
  'process Protocol [a] : noexit :=' '  Sender [a]' 'where' \
  '  process Sender [a] : noexit := a; inner; stop endproc' 'endproc' \
  'process Sender [a] : noexit := a; outer; stop endproc' 'endspec' >s.lot
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  '\lotosinput[numbers, lines={process Sender}]{s.lot}' \
  '\lotosinput[numbers, lines={process /Sender}]{s.lot}' \
  '\lotosinput[numbers, lines={process Protocol/Sender}]{s.lot}' \
  'R \lotosref{Sender}, \lotosref{/Sender}, \lotosref{Protocol/Sender}.' '\end{document}' >doc.tex
run doc; run doc; no_errors doc "a top-level definition that a nested one shadows"
text=$(pdftotext doc.pdf - | tr -s ' \n' '  ')
case $text in
  *'a; outer; stop endproc 9 '*'a; outer; stop endproc 9 '*'a; inner; stop endproc '*'R 9, 9, 7.'*) ;;
  *) fail "lines= and \\lotosref do not resolve Sender, /Sender and Protocol/Sender alike: $text" ;;
esac
# the paragraph before a scaled listing
mkdir "$work/scaled" && cd "$work/scaled" || exit 2
printf '%s\n' 'process Medium [a, b, c, d, e, f, g, h] : noexit := a; b; c; d; e; f; g; h; stop endproc' \
  '(* second *) stop' >wide.lot
words='Words of a paragraph that runs on for several lines of the column before the listing'
printf '%s\n' '\documentclass[twocolumn]{article}' '\usepackage{morvik}' '\begin{document}' \
  "$words, $words, $words, $words. With fit=scale:" '\lotosinput[fit=scale]{wide.lot}' 'After.' \
  '\end{document}' >doc.tex
run doc; run doc; run doc; no_errors doc "a scaled listing after a paragraph"
# the tops of the lines of the page, in order: the paragraph's are 12pt
# apart (10pt article), the listing's less
pdftotext -bbox doc.pdf - | awk -F'"' '/<word/ { print $4 }' | uniq >tops.txt
awk 'NR > 1 && NR <= 4 { d = $1 - prev; if (d < 11.9 || d > 12.1) bad = 1 } { prev = $1 }
  END { exit bad }' tops.txt || fail "the paragraph before a scaled listing has other line spacing: $(tr '\n' ' ' <tops.txt)"
grep -q 'is scaled to' doc.log || fail "the listing was not scaled"
# lotoscode where its text has been read already
mkdir "$work/argument" && cd "$work/argument" || exit 2
printf '%s\n' '\documentclass{beamer}' '\usepackage{morvik}' '\begin{document}' \
  '\begin{frame}{Not fragile}' '\begin{lotoscode}' 'process P [a] : exit := a; exit endproc' \
  '\end{lotoscode}' 'Text after.' '\end{frame}' '\begin{frame}[fragile]{Fragile}' '\begin{lotoscode}' \
  'process Q [a] : exit := a; exit endproc' '\end{lotoscode}' '\end{frame}' '\end{document}' >frame.tex
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' '\fbox{\begin{lotoscode}' \
  'process P [a] : exit := a; exit endproc' '\end{lotoscode}}' 'After.' '\end{document}' >box.tex
for doc in frame box; do
  run $doc; run $doc
  [ $status -ne 0 ] || fail "lotoscode in the argument of another command ($doc) passed"
  [ "$(grep -c '^!' $doc.log)" -eq 1 ] && sed 's/^(morvik) *//' $doc.log | tr '\n' ' ' | tr -s ' ' |
    grep -qF 'stands in the argument of another command, which has read its text already: nothing is set' ||
    { grep -A3 '^!' $doc.log | head; fail "not one error that says why lotoscode is not set ($doc)"; }
done
text=$(pdftotext frame.pdf - | tr -s ' \n' '  ')
case $text in *'Text after.'*'process Q [a] : exit := a; exit endproc'*) ;; *) fail "the frames are not set: $text" ;; esac
case $(pdftotext box.pdf - | tr -s ' \n' '  ') in *After.*) ;; *) fail "the text after the box is not set" ;; esac
# a fragment without its file of definitions
mkdir "$work/nodefs" && cd "$work/nodefs" || exit 2
printf '%s\n' 'process Guards [a] : noexit := a; stop endproc' | "$morvik" >frag.tex
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  '\lotosfile[lines={process Guards}]{frag.tex}' '\end{document}' >doc.tex
run doc
sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' ' |
  grep -qF 'lines={process Guards}: the file of definitions frag.def is missing (morvik --definitions=FILE writes it)' ||
  fail "no error that names the missing file of definitions: $(grep -A3 '^!' doc.log | head -5)"
# a folder sent without its sources, compiled under another job name
mkdir "$work/sent" && cd "$work/sent" || exit 2
printf '%s\n' 'process Sent [a] : noexit := a; stop endproc' >protocol.lot
printf '%s\n' '\documentclass{article}' '\usepackage[folder=_morvik-doc]{morvik}' '\begin{document}' \
  '\lotosinput[numbers]{protocol.lot}' 'Piece \lotosinline|hide a in Sent[a]|.' '\begin{lotoscode}' \
  'process Typed [g] : exit := exit endproc' '\end{lotoscode}' '\end{document}' >doc.tex
run doc; run doc; no_errors doc "the document that makes the copies"
pdftotext doc.pdf made.txt
mkdir ../arxiv && cp doc.tex ../arxiv/ && cp -R _morvik-doc ../arxiv/ && cd ../arxiv || exit 2
for pass in 1 2; do
  PATH=/usr/bin:/bin TEXINPUTS="$latexdir:" "$engine" -no-shell-escape -jobname=output \
    -interaction=nonstopmode doc.tex </dev/null >tex.out 2>&1
  status=$?
done
no_errors output "the folder alone, no sources, no shell escape, -jobname=output"
pdftotext output.pdf sent.txt && cmp -s sent.txt ../sent/made.txt ||
  fail "the folder alone sets other text: $(diff ../sent/made.txt sent.txt | head -5)"
tr -d '\n' <output.log | grep -q 'protocol.lot is not here: _morvik-doc/protocol.lot+n.tex is set as it was converted' ||
  fail "no line in the log says the copy of an absent source is set"
# inline pieces in running text
mkdir "$work/pieces" && cd "$work/pieces" || exit 2
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  '\parbox{4cm}{Text \lotosinline{process Sender [a] : exit := a; b; c; d; e; exit endproc} text.}' '' \
  '\emph{\lotosinline{hide a in P}}' '' '\lotosinline|Sender [a] ||| Receiver [b]|' '\end{document}' >doc.tex
run doc; run doc; no_errors doc "inline pieces in running text"
grep -q 'Overfull' doc.log && fail "an inline piece makes an overfull line: $(grep -A2 Overfull doc.log)"
[ "$(pdftotext doc.pdf - | grep -c 'Sender\|endproc\|exit')" -ge 2 ] ||
  fail "the long piece is not broken across lines: $(pdftotext doc.pdf - | head)"
if command -v pdffonts >/dev/null 2>&1; then
  pdffonts doc.pdf | grep -qi 'italic\|cmti\|-it' && fail "a piece in \\emph is set in italics: $(pdffonts doc.pdf)"
fi
sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' ' |
  grep -qF 'The piece ends at the first |, which the text after it goes on with' ||
  fail "no warning for a piece cut by its delimiter"
# highlight= past the lines shown, lines= by an undefined name
mkdir "$work/ranges" && cd "$work/ranges" || exit 2
printf '%s\n' 'process Medium [a] : noexit :=' '  a; stop' 'endproc' >w.lot
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  '\lotosinput[highlight=99]{w.lot}' '\lotosinput[lines=1-2, highlight=3]{w.lot}' \
  '\lotosinput[lines={process Nobody}]{w.lot}' '\end{document}' >doc.tex
run doc; run doc
log=$(sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' ')
for said in 'Listing 1 (w.lot) has highlight=99, which names lines it does not show (it shows 3 of its 3 lines)' \
    'Listing 2 (w.lot) has highlight=3, which names lines it does not show (it shows 2 of its 3 lines)'; do
  case $log in *"$said"*) ;; *) fail "the log does not say: $said" ;; esac
done
case $log in *'shows none of its'*) fail "an excerpt by an undefined name is warned of besides its error" ;; esac
# two lines together at either end of a listing
mkdir "$work/ends" && cd "$work/ends" || exit 2
for room in 30 35 40 45; do
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' 'Start.' \
    "\\vspace*{\\dimexpr\\textheight-${room}pt\\relax}" '\begin{lotos}' 'lineone\\' 'linetwo\\' \
    'linethree\\' '\end{lotos}' 'End.' '\end{document}' >doc.tex
  run doc; run doc; run doc; no_errors doc "a listing at the foot of a page, ${room}pt"
  for page in 1 2; do
    [ "$(pdftotext -f $page -l $page doc.pdf - | grep -c '^line')" -ne 1 ] ||
      fail "a listing at the foot of a page (${room}pt) leaves one line alone on page $page"
  done
done
# a piece in a running head in capitals
mkdir "$work/heads" && cd "$work/heads" || exit 2
printf '%s\n' '\documentclass{memoir}' '\usepackage{morvik}' '\pagestyle{headings}' '\begin{document}' \
  '\chapter{Hiding with \lotosinline{hide a in P[a]}}' 'Text.\clearpage Text.' '\end{document}' >doc.tex
run doc; run doc; no_errors doc "a piece in a memoir chapter title"
case $(pdftotext -f 2 -l 2 doc.pdf - | tr -s ' \n' '  ') in
  *'HIDING WITH hide a in P[a]'*) ;;
  *) fail "the running head changes the case of the piece: $(pdftotext -f 2 -l 2 doc.pdf - | head -3)" ;;
esac
echo "passed: authors' documents on $engine"
