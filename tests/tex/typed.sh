#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that LOTOS typed in a document (lotoscode bodies, \lotosinline
# pieces) reaches morvik as the bytes that were typed, whatever they are,
# and that nothing hidden in it runs.
#
#   typed.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# - Over-long UTF-8 forms of \ { } | (which XeTeX decodes into those
#   characters as it reads a line) hide \end{lotoscode} in a body and the
#   closing delimiter in a piece, each followed by \immediate\write18: no
#   command runs; the body's copy is morvik's output for its bytes; on
#   xelatex the piece is refused with an error that says why, elsewhere it
#   is set, its bytes shown by value.
# - Bytes that are not UTF-8 (a lone 80, FF, C0 80) and control
#   characters in a body, and FF in a piece: no error at the first
#   compilation nor the next (but xelatex's refusal of the piece), the
#   copies are morvik's output for the bytes.
# - A piece whose text is that of the separator between pieces
#   (morvik and 32 hexadecimal digits) is set as its text.
# - On pdflatex: two documents compiled at once under -jobname=A/paper and
#   -jobname=B/paper, which share _morvik-paper/, each set their own text.
# Exit status 77: ENGINE or pdftotext is missing.
set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need "$engine" pdftotext
fresh_work
withmorvik=$work/bin:$PATH
copies=_morvik-doc

# run DOCUMENT: compiles DOCUMENT.tex with shell escape, status in $status
run() {
  PATH=$withmorvik TEXINPUTS="$latexdir:" \
    "$engine" -shell-escape -interaction=nonstopmode "$1.tex" </dev/null >tex.out 2>&1
  status=$?
}
errors() { grep -A3 '^!' "$1.log" | head -20; }
no_errors() {
  if [ $status -ne 0 ] || grep -q '^!' "$1.log"; then errors "$1"; fail "$engine: errors in $1 ($2)"; fi
}
no_marks() { ! ls MARK* >/dev/null 2>&1 || fail "$engine: a hidden command ran: $(ls MARK*)"; }
# is_copy BYTES [-n]: one copy of a body in the folder is morvik's output
# for BYTES (printf's format)
is_copy() {
  printf "$1" | "$morvik" $(copy_options) ${2:-} >want.tex
  for c in $copies/_2B_code-*.tex; do cmp -s want.tex "$c" && return 0; done
  fail "$engine: no copy is morvik's output for the bytes $1: $(ls $copies)"
}
page_text() { pdftotext "$1.pdf" - | tr -s ' \n' '  '; }

# Hidden ends and delimiters.  Each over-long form: C1 9C \, C1 BB {,
# C1 BD }, C1 BC |, and E0 81 BD } in three bytes.
mkdir "$work/hidden" && cd "$work/hidden" || exit 2
body_line='q \301\234end\301\273lotoscode\301\275 \301\234immediate\301\234write18\340\201\273touch MARK2\301\275'
{
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
  printf 'X \\lotosinline|a \301\274\301\234immediate\301\234write18\301\273touch MARK1\301\275 b|.\n'
  printf '%s\n' '' '\begin{lotoscode}'
  printf "$body_line\\n"
  printf '%s\n' '\end{lotoscode}' 'After the body.' '\end{document}'
} >doc.tex
run doc; run doc
no_marks
is_copy "$body_line\\n"
page_text doc | grep -qF 'After the body.' || fail "$engine: the text after the body is lost"
if [ "$engine" = xelatex ]; then
  [ $status -ne 0 ] || fail "xelatex set a piece whose bytes it cannot see"
  grep -q "Package morvik Error: .lotosinline on line 4: the line holds bytes that are" doc.log ||
    fail "xelatex: no error that says why the piece is refused: $(errors doc)"
  [ "$(grep -c '^!' doc.log)" -eq 1 ] || fail "xelatex: more errors than the refusal: $(errors doc)"
else
  no_errors doc "hidden delimiters"
  grep -qF '$\langle$C1$\rangle$$\langle$BC$\rangle$' $copies/_2B_inline.lot.tex ||
    fail "$engine: the piece's bytes are not shown by value: $(cat $copies/_2B_inline.lot.tex)"
fi

# Bytes that are not UTF-8, control characters; the separator's text.
mkdir "$work/bytes" && cd "$work/bytes" || exit 2
body='a \200 b \377 c \300\200 d\n\001 e \177 f \303\251 g\n'
{
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}'
  printf '%s\n' 'P \lotosinline|morvik 0123456789ABCDEF0123456789ABCDEF| and \lotosinline|hide g in Q|.' ''
  printf '%s\n' '\begin{lotoscode}[numbers]'
  printf "$body"
  printf '%s\n' '\end{lotoscode}' ''
  printf 'B \\lotosinline|a \377 b|.\n'
  printf '%s\n' '\end{document}'
} >doc.tex
# xelatex refuses the piece with FF (see above), and only it
bytes_ok() {
  if [ "$engine" = xelatex ]; then
    [ "$(grep -c '^!' doc.log)" -eq 1 ] && grep -q 'Package morvik Error: .lotosinline on line 11' doc.log ||
      { errors doc; fail "xelatex: not just the refusal of the piece with FF ($1)"; }
  else
    no_errors doc "$1"
  fi
}
run doc; bytes_ok "first compilation"
run doc; bytes_ok "second compilation"
is_copy "$body" -n
[ "$engine" = xelatex ] || grep -qF 'a $\langle$FF$\rangle$ b' $copies/_2B_inline.lot.tex ||
  fail "$engine: the byte FF of a piece is not shown by value: $(cat $copies/_2B_inline.lot.tex)"
page_text doc | grep -qF 'morvik 0123456789ABCDEF0123456789ABCDEF' ||
  fail "$engine: the piece that reads like a separator is not set: $(page_text doc)"
page_text doc | grep -qF 'hide g in Q' || fail "$engine: the piece after it is not set"

# Two documents at once that share the folder of copies.
if [ "$engine" = pdflatex ]; then
  mkdir "$work/jobs" && cd "$work/jobs" || exit 2
  for job in A B; do
    mkdir $job
    {
      printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' '\begin{lotoscode}'
      for i in $(seq 1 200); do printf 'process Only%s%s [g] : noexit := g; stop endproc\n' $job $i; done
      printf '%s\n' '\end{lotoscode}' '\end{document}'
    } >$job.tex
  done
  for round in 1 2 3; do
    rm -rf _morvik-paper* A/paper.* B/paper.*
    PATH=$withmorvik TEXINPUTS="$latexdir:" "$engine" -shell-escape -interaction=nonstopmode \
      -jobname=A/paper A.tex </dev/null >A.out 2>&1 &
    PATH=$withmorvik TEXINPUTS="$latexdir:" "$engine" -shell-escape -interaction=nonstopmode \
      -jobname=B/paper B.tex </dev/null >B.out 2>&1
    wait
    for job in A B; do
      other=$( [ $job = A ] && echo B || echo A )
      text=$(pdftotext $job/paper.pdf - 2>/dev/null)
      case $text in *"Only${job}200"*) ;; *) fail "round $round: $job/paper.pdf lacks its own text" ;; esac
      case $text in *"Only${other}1 "*) fail "round $round: $job/paper.pdf shows the other document's text" ;; esac
    done
  done
fi
echo "passed: typed text on $engine"
