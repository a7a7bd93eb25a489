#!/bin/sh
# SPDX-License-Identifier: MIT
# Listings by the names of the specification's definitions, on one engine.
#
#   definitions.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# \lotosinput converts with morvik --definitions and keeps the places of
# the definitions beside the copy.  An excerpt by name (lines={process
# Protocol/Receiver}) shows exactly that definition with its true numbers,
# and still does after lines are added above it; a name that is not
# defined, or that is defined at two depths, is an error that lists the
# candidates; \lotosref and \lotospageref give the number and page of a
# definition's first line (by its last name alone when no other definition
# of its file has that name) and, with hyperref, link to it, as does each
# process instantiation in a listing, by LOTOS's scope; the key index
# puts the definitions shown into the index (makeindex and xindy), and
# \listoflotosdefinitions lists them; a comment or a process left open at
# the end of the file, and an excerpt that cuts a definition in two, are
# warnings that name the file and the line.  Exit status 77: the engine,
# pdftotext or pdfinfo is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext pdfinfo
fresh_work
cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

cat >spec.lot <<'LOT'
specification Proto [a, b] : noexit
behaviour
  Protocol [a, b]
where
  process Protocol [a, b] : noexit :=
    Sender [a] ||| Receiver [b]
  where
    process Sender [a] : noexit :=
      a ; Sender [a]
    endproc
    process Receiver [b] : noexit :=
      (* endproc in a comment ends nothing *)
      b ; Receiver [b]
    endproc
  endproc
  process Sender [a] : noexit :=
    a ; stop
  endproc
endspec
LOT

# compile NAME [RUNS]: RUNS times (2), with shell escape and morvik on the
# PATH; errors are what some documents check, so the runs are not checked
compile() {
  compile_tex -runs ${2:-2} -errors none -path "$work/bin" -shell-escape $1
  tr -s '\n' ' ' <$1.log | sed 's/(morvik) *//g' >$1.msgs
}
# listed NAME: the lines of the PDF's text
listed() { pdftotext -layout $1.pdf - | sed 's/^ *//; s/  */ /g' | grep .; }

# ---------------------------------------------------------------- excerpts
cat >doc.tex <<'DOC'
\documentclass{article}
\usepackage{hyperref}
\usepackage{makeidx}\makeindex
\usepackage{morvik}
\pagestyle{empty}
\begin{document}
Receiver: line \lotosref{Receiver}, page \lotospageref{Receiver}.
\lotosinput[n, lines={process Protocol/Receiver}, index]{spec.lot}
\listoflotosdefinitions
\printindex
\end{document}
DOC
compile doc 2
command -v makeindex >/dev/null 2>&1 && makeindex -q doc.idx && compile doc 1
listed doc >text1.txt
grep -q '^Receiver: line 11, page 1\.$' text1.txt || fail "\\lotosref: $(head -1 text1.txt)"
sed -n '/^process Receiver/,/^endproc/p' text1.txt >excerpt1.txt
printf '%s\n' 'process Receiver [b] : noexit := 11' '(* endproc in a comment ends nothing *) 12' \
  'b ; Receiver [b] 13' 'endproc 14' | cmp -s - excerpt1.txt ||
  { fail "the excerpt of process Protocol/Receiver:"; cat excerpt1.txt; }
grep -q '^Receiver, process \(\. \)*1$' text1.txt || fail "not in \\listoflotosdefinitions"
if command -v makeindex >/dev/null 2>&1; then
  grep -q '^Receiver, process, 1$' text1.txt || fail "not in the index"
else
  echo "makeindex not found: the index is not checked"
fi
# the same index built by xindy
if command -v texindy >/dev/null 2>&1; then
  rm -f doc.ind && texindy -q doc.idx && compile doc 1
  listed doc | grep -q '^Receiver, process, 1$' || fail "not in the index that xindy built"
else
  echo "texindy not found: the index of xindy is not checked"
fi
# the link of \lotosref and its target
pdfinfo -dests doc.pdf | grep -q '"lotosdef.Protocol/Receiver"' || fail "no destination for the definition"
grep -q 'newlabel{lotos:Receiver}{{11}{1}{Receiver}{lotosdef.Protocol/Receiver}' doc.aux ||
  fail "\\lotosref{Receiver} does not link to the definition"
# lines added above: the same excerpt, its numbers moved on
{ printf '(* two lines\n   added above *)\n'; cat spec.lot; } >spec2.lot && mv spec2.lot spec.lot
compile doc 2
listed doc | sed -n '/^process Receiver/,/^endproc/p' >excerpt2.txt
awk '{ $NF += 2; print }' excerpt1.txt | cmp -s - excerpt2.txt ||
  { fail "the excerpt after lines were added above:"; cat excerpt2.txt; }

# ---------------------------------------------------------------- links
# Each process instantiation links to the definition it calls by LOTOS's
# scope: Sender inside Protocol is Protocol/Sender, not the Sender outside.
# The annotations (uncompressed) give each link's target and rectangle,
# which must cover the name's word on the page.
cat >links.tex <<'DOC'
\documentclass{article}
\usepackage{hyperref}
\usepackage{morvik}
\ifdefined\pdfobjcompresslevel \pdfcompresslevel=0 \pdfobjcompresslevel=0 \fi
\ifdefined\pdfvariable \pdfvariable compresslevel=0 \pdfvariable objcompresslevel=0 \fi
\ifdefined\XeTeXversion \special{dvipdfmx:config z 0}\fi
\pagestyle{empty}
\begin{document}
Receiver begins on line \lotosref{Receiver}.
\lotosinput{spec.lot}
\end{document}
DOC
compile links 2
grep -q 'multiply defined' links.msgs && fail "labels multiply defined: $(grep -o "Label [^ ]* multiply" links.msgs)"
height=$(pdfinfo links.pdf | awk '/^Page size/ { print $5 }')
grep -ao '/Rect *\[[^]]*\]\|/D *(lotosdef[^)]*)' links.pdf | tr '[]()' '    ' |
  awk '/Rect/ { x1 = $2; x2 = $4; y = $5 } /\/D/ { sub(/.*lotosdef\./, ""); d = $0 }
       x1 != "" && d != "" { print d, x1, x2, y; x1 = ""; d = "" }' >links.txt
cut -d' ' -f1 links.txt | tr '\n' ' ' >targets.txt
printf '%s' 'Protocol/Receiver Protocol Protocol/Sender Protocol/Receiver Protocol/Sender Protocol/Receiver ' |
  cmp -s - targets.txt || fail "the links go to: $(cat targets.txt)"
pdftotext -bbox links.pdf words.html
# the words of the page: top, left, right, text
awk -F'"' '/<word/ { w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w); print $4, $2, $6, w }' words.html >words.txt
# each target lies on the line of its definition, the first "process NAME"
pdfinfo -dests links.pdf | sed -n 's/.*XYZ *[0-9.]* *\([0-9.]*\).*"lotosdef\.\(.*\)"/\2 \1/p' >dests.txt
for target in Protocol Protocol/Sender Protocol/Receiver; do
  top=$(awk -v t="$target" '$1 == t { print $2 }' dests.txt)
  awk -v n="${target##*/}" -v top="${top:-0}" -v h="$height" '
    prev == "process" && $4 == n && (top_of_prev - $1) ^ 2 < 4 { found = ($1 - (h - top)) ^ 2 < 144; exit }
    { prev = $4; top_of_prev = $1 } END { exit !found }' words.txt ||
    fail "the destination of $target (top $top) is not on the line of process ${target##*/}"
done
# the reference links from its number: the first link of the page
first=$(pdftotext links.pdf - | head -1)
[ "$first" = "Receiver begins on line 13." ] || fail "the reference: $first"
set -- $(sed -n 1p links.txt)
awk -v a="$2" '$4 ~ /^13/ && ($2 - a) ^ 2 < 4 { found = 1 } END { exit !found }' words.txt ||
  fail "the link of \\lotosref does not cover its number"
tail -n +2 links.txt >calls.txt
while read -r target x1 x2 y; do
  name=${target##*/}
  awk -v n="$name" -v a="$x1" -v b="$x2" -v y="$y" -v h="$height" -F'"' '
    function near(p, q) { return p - q < 2 && q - p < 2 }
    /<word/ { w = $0; sub(/.*">/, "", w); sub(/<.*/, "", w)
      if (w == n && near($2, a) && near($6, b) && $4 > h - y - 4 && $4 < h - y + 4) found = 1 }
    END { exit !found }' words.html || fail "the link to $target at x $x1 to $x2 covers no word $name"
done <calls.txt

# ---------------------------------------------------------------- errors
# (Sender in spec.lot is the top-level one; in twice.lot two nested
# definitions end in it)
cat >twice.lot <<'LOT'
specification Twice [a] : noexit
behaviour Protocol [a] ||| Other [a]
where
  process Protocol [a] : noexit := Sender [a]
  where process Sender [a] : noexit := a ; stop endproc
  endproc
  process Other [a] : noexit := Sender [a]
  where process Sender [a] : noexit := a ; a ; stop endproc
  endproc
endspec
LOT
cat >errors.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\begin{document}
\lotosinput[lines={process Sender}]{twice.lot}
\lotosinput[lines={process Nobody}]{spec.lot}
\lotosinput[lines=7-11]{spec.lot}
\end{document}
DOC
compile errors 1
grep -q 'twice.lot: lines={process Sender} could be any of Protocol/Sender and Other/Sender; name one by its path, for example lines={process Protocol/Sender}' errors.msgs ||
  fail "no error that lists the candidates of process Sender"
grep -q 'spec.lot: lines={process Nobody}: no process Nobody; the definitions of that kind are Protocol/Sender, Protocol/Receiver, Protocol and Sender' errors.msgs ||
  fail "no error that lists the processes"
grep -q 'Package morvik Warning: spec.lot: lines=7-11 cuts process Protocol (lines 7 to 17) in two' errors.msgs ||
  fail "no warning of an excerpt that cuts process Protocol"

# ---------------------------------------------------------------- last names
# A definition shown gets the label of its last name alone when no other
# definition of its own file has that name, shown or not, whatever the
# files of the other listings of the document hold.  one.lot has two B
# and is shown whole; two.lot has one B, shown after it; three.lot has
# two G, of which the excerpt shows one.
printf '%s\n' 'specification One [g] : noexit behaviour A [g] where' \
  'process A [g] : noexit := B [g] where' 'process B [g] : noexit := stop endproc' 'endproc' \
  'process C [g] : noexit := B [g] where' 'process B [g] : noexit := stop endproc' 'endproc' \
  'endspec' >one.lot
printf '%s\n' 'specification Two [g] : noexit behaviour D [g] where' \
  'process D [g] : noexit := B [g] where' 'process B [g] : noexit := stop endproc' 'endproc' \
  'endspec' >two.lot
printf '%s\n' 'specification Three [g] : noexit behaviour F [g] where' \
  'process F [g] : noexit := G [g] where' 'process G [g] : noexit := stop endproc' 'endproc' \
  'process H [g] : noexit := G [g] where' 'process G [g] : noexit := stop endproc' 'endproc' \
  'endspec' >three.lot
# each case: REFERENCE TEXT, the number of its line or ?? for no label
cases='A/B 3
C/B 6
D/B 3
B 3
F/G 3
H/G ??
F 2
G ??'
{
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
  printf '%s\n' "$cases" | while read -r ref want; do printf 'ref %s is \\lotosref{%s}.\n\n' "$ref" "$ref"; done
  printf '%s\n' '\lotosinput[n]{one.lot}' '\lotosinput[n]{two.lot}' \
    '\lotosinput[n, lines={process F}]{three.lot}' '\end{document}'
} >names.tex
compile names 2
listed names >names.txt
printf '%s\n' "$cases" | while read -r ref want; do
  grep -q "^ref $ref is $want\.\$" names.txt ||
    echo "\\lotosref{$ref}: $(grep "^ref $ref is" names.txt), not $want"
done >names.bad
[ -s names.bad ] && fail "labels by path and by last name: $(cat names.bad)"
grep -q "Label .lotos:B' multiply defined" names.log && fail "two definitions got the label lotos:B"

# ---------------------------------------------------------------- structure
printf '%s\n' 'process Open [a] : noexit :=' '  a ; stop' '(* a comment' 'left open' >open.lot
cat >open.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\begin{document}
\lotosinput{open.lot}
\end{document}
DOC
compile open 1
grep -q 'Package morvik Warning: open.lot, line 3: the comment begun here is open at the end of the file' open.msgs ||
  fail "no warning of the comment left open"
grep -q 'Package morvik Warning: open.lot, line 1: process Open has no end before the end of the file' open.msgs ||
  fail "no warning of the process left open"

finish "definitions on $engine" "excerpts by name, references, links, index and warnings"
