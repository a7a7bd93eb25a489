#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks \lotosinline and the lotoscode environment, which convert LOTOS
# text typed in the document and keep the conversions in _morvik-doc/ as
# \lotosinput keeps its copies.
#
#   inline.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# A document with 30 pieces of inline LOTOS (in a paragraph, a footnote, a
# table cell, a caption listed by \listoflotos and a heading that hyperref
# puts in the bookmarks) and two lotoscode bodies holding TeX's special
# characters, a tab and a comment: compiled with -shell-escape and a
# morvik that counts its conversions, there is one call for the pieces and
# one for each body, and none at the next compilation; the pages show the
# converted text; a copy of the folder builds the same pages without
# morvik and without shell escape.  Without shell escape and without
# conversions a piece is set as its text with a warning and no error, and
# the script makes the conversions.  A missing delimiter is an error that
# says so.
# Exit status 77: ENGINE or pdftotext is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")

need "$engine" pdftotext


rm -rf "$work" && mkdir -p "$work/paper" "$work/bin" || exit 2
cd "$work/paper" || exit 2
# morvik on the PATH, counting the conversions it makes (not --version)
cat >../bin/morvik <<WRAPPER
#!/bin/sh
[ "\${1:-}" = --version ] || echo call >>"$work/calls"
exec "$morvik" "\$@"
WRAPPER
chmod +x ../bin/morvik
withmorvik=$work/bin:$PATH
copies=_morvik-doc

# run PATH [OPTION...]: compiles doc.tex
run() {
  path=$1; shift
  rm -f doc.pdf "$work/calls"
  PATH=$path TEXINPUTS="$latexdir:" \
    "$engine" "$@" -interaction=nonstopmode doc.tex </dev/null >tex.out 2>&1
  status=$?
}
no_errors() {
  if [ $status -ne 0 ] || grep -q '^!' doc.log; then
    grep -A8 '^!' doc.log | head -30
    fail "$engine reported errors (status $status): $*"
  fi
}
calls() { if [ -f "$work/calls" ]; then wc -l <"$work/calls" | tr -d ' '; else echo 0; fi; }
log_text() { sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' '; }
in_log() { case $(log_text) in *"$1"*) ;; *) fail "the log does not say: $1" ;; esac; }
# page_text: the words of the pages, one line each
page_text() { pdftotext doc.pdf - | tr -s ' \n' '\n\n'; }
has_text() { page_text | tr '\n' ' ' | grep -qF -- "$1" || fail "the pages do not show: $1"; }

tab=$(printf '\t')
{
  printf '%s\n' '\documentclass{article}' '\usepackage[T1]{fontenc}' '\usepackage{morvik}' \
    '\usepackage{hyperref}' '\begin{document}' '\listoflotos' \
    '\section{Hiding with \lotosinline|hide g in P[g]|}' \
    'Gates \lotosinline|hide g in P[g] >> Q [] R|, a braced \lotosinline{exit endproc}, the' \
    'characters \lotosinline!x % # { \ ~ ^ _ & $ (* open! and \lotosinline|stop|.' \
    'A note.\footnote{In a note, \lotosinline|a [> b -> c => d|.}' '' \
    '\begin{tabular}{|l|}\hline \lotosinline+choice x in [a] [] y+ \\ \hline\end{tabular}' ''
  for i in $(seq 1 24); do printf 'Piece %s: \\lotosinline|P%s [] hide h%s in Q|.\n' "$i" "$i" "$i"; done
  printf '%s\n' '' '\begin{lotoscode}[numbers, caption={The sender \lotosinline|hide s in S[s]|}]' \
    'process Sender[s] : exit :=   (* 100% \ { } # ~ mark *)' \
    "${tab}s; exit" 'endproc' '\end{lotoscode}' 'After the sender.' '' \
    '\begin{lotoscode}' 'stop (* last *) \end{lotoscode} Text after the end.' '' \
    '\end{document}'
} >doc.tex

# The first compilation converts; the second sets the conversions.
run "$withmorvik" -shell-escape; no_errors "first compilation"
[ "$(calls)" -eq 3 ] || fail "not 3 conversions (the pieces and two bodies) but $(calls)"
in_log "Rerun to get them right"
run "$withmorvik" -shell-escape; no_errors "second compilation"
[ "$(calls)" -eq 0 ] || fail "$(calls) conversions at the second compilation"
run "$withmorvik" -shell-escape; no_errors "third compilation"
[ "$(calls)" -eq 0 ] || fail "$(calls) conversions at the third compilation"
grep -q 'morvik Warning' doc.log && fail "a warning: $(grep -A3 'morvik Warning' doc.log)"
[ -f $copies/_2B_inline.lot.tex ] && [ -f $copies/_2B_inline.lot.rec ] || fail "no conversion of the pieces: $(ls $copies)"
# a copy of each body, named by the MD5 of its text
numbered=$(ls $copies/_2B_code-*.lot+n.tex 2>/dev/null) plain=$(ls $copies/_2B_code-*.lot.tex 2>/dev/null)
[ "$(echo "$numbered" | grep -c '/_2B_code-[0-9A-F]\{32\}\.lot+n\.tex$')" -eq 1 ] &&
  [ "$(echo "$plain" | grep -c '/_2B_code-[0-9A-F]\{32\}\.lot\.tex$')" -eq 1 ] || fail "no copies of the bodies: $(ls $copies)"
# the body reached morvik as typed, its tab too
printf '%s\n' 'process Sender[s] : exit :=   (* 100% \ { } # ~ mark *)' "${tab}s; exit" endproc |
  "$morvik" -n $(copy_options) | cmp -s - "$numbered" || fail "the body did not reach morvik as typed"
for text in 'Hiding with hide g in P[g]' 'b → c' 'exit endproc' 'x % # { \ ∼' 'In a note, a' \
    'choice x in [a]' 'Piece 24: P24' 'Listing 1: The sender hide s in S[s]' 'process Sender[s] : exit :=' \
    '(* 100% \ { } # ∼ mark *)' 'After the sender.' 'stop (* last *)' 'Text after the end.'; do
  has_text "$text"
done
# every piece read outside a comment, after one that left a comment open
[ "$(grep -c '^P[0-9]* {\\cho} {\\bf hide} h[0-9]* {\\bf in} Q' $copies/_2B_inline.lot.tex)" -eq 24 ] ||
  fail "not every piece has its keywords in bold: $(cat $copies/_2B_inline.lot.tex)"
# \listoflotos lists the caption with its piece, the bookmark has its text
page_text | head -20 | tr '\n' ' ' | grep -qF 'The sender hide s in S[s]' || fail "the list of listings lacks the piece"
grep -q 'Hiding with hide g in P\[g\]\|H.i.d.i.n.g. .w.i.t.h. .h.i.d.e. .g. .i.n. .P.\[.g.\]' doc.out ||
  { sed 's/\\000//g; s/\\040/ /g' doc.out | grep -q 'Hiding with hide g in P\[g\]'; } || fail "the bookmark is not the piece's text: $(cat doc.out)"
page_text >first.txt

# A copy of the folder: the same pages without morvik and without shell escape.
(cd .. && mkdir clone && cp paper/doc.tex clone/ && cp -R paper/$copies clone/) || exit 2
cd ../clone || exit 2
for mode in -no-shell-escape -shell-escape; do
  run "$PATH" $mode; run "$PATH" $mode; no_errors "clone, $mode"
  grep -q 'morvik Warning' doc.log && fail "clone, $mode: a warning"
  page_text | cmp -s - ../paper/first.txt || fail "clone, $mode: other pages"
done

# No shell escape and no conversions: the text of the pieces, a warning,
# no error; the script converts them.
cd .. && mkdir fresh && cd fresh || exit 2
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  'Hide \lotosinline|hide g in P[g] -> Q| now.' '\end{document}' >doc.tex
run "$withmorvik" -no-shell-escape; no_errors "without shell escape"
[ "$(calls)" -eq 0 ] || fail "morvik was run without shell escape"
in_log "One piece of inline LOTOS (\\lotosinline) had no conversion and is set as its source text"
in_log "sh '$copies.sh'"
has_text 'hide g in P[g] -> Q'
PATH=$withmorvik sh $copies.sh >sh.out || { cat sh.out; fail "the script failed"; }
run "$PATH" -no-shell-escape; no_errors "after the script"
grep -q 'morvik Warning' doc.log && fail "a warning after the script"
has_text 'P[g] → Q'

# A missing delimiter: an error that names it, at the end of the paragraph.
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  'Hide \lotosinline|hide g in P[g] and more' 'text.' '' 'Next paragraph.' '\end{document}' >doc.tex
run "$withmorvik" -shell-escape
[ $status -ne 0 ] || fail "a missing delimiter passed"
in_log "the closing delimiter '|' is missing before the end of the paragraph"
has_text 'Next paragraph.'

echo "passed: inline on $engine"
