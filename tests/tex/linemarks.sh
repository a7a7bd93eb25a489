#!/bin/sh
# SPDX-License-Identifier: MIT
# Marks of lines, on one engine.
#
#   linemarks.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# With the key linemarks, a comment whose whole text is @NAME (NAME of
# letters, digits, _ - : .) gives its line the label lotos:@NAME:
# \lotosref{@NAME} prints the number the line shows (firstnumber too),
# \lotospageref{@NAME} its page, and with hyperref the reference links to
# the line.  A mark on a line an excerpt leaves out, and a comment that
# holds more than a mark, label nothing.  Without the key, or with
# linemarks=false, no reference is defined and the pages are those of a
# document that never names the key, the listing the same as with it.
# Exit status 77: the engine, pdftotext or pdfinfo is missing.

set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need $engine pdftotext pdfinfo
fresh_work
cd "$work" || exit 2
failed=0
checks=all  # fail (lib.sh) goes on after a failed check

# marks on lines 3, 4 (three of them) and 9; line 5 has only comments
# that are no mark
cat >spec.lot <<'LOT'
specification Marks [a, b] : noexit
behaviour
  a; (*@first*) b;
  (* @got_it-2:x.y *) (*@x*)(*@y*) a;
  (* @bad! *) (* @two words *) (* see @z *) (*@a\b*) (*@*) b;
  a;
  b;
  a;
  (*@second*) stop
endspec
LOT
names='first got_it-2:x.y x y second bad z two a'

# doc NAME SETUP OPTIONS: the references of all the names above, one a
# line (R NAME=NUMBER/PAGE), on page 1, then \lotosinput[OPTIONS] of
# spec.lot on page 2, after \lotossetup{SETUP} unless SETUP is empty or -;
# with hyperref when the fourth argument is hyperref.
doc() {
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{morvik}'
    [ "${4:-}" = hyperref ] && printf '%s\n' '\usepackage{hyperref}' \
      '\ifdefined\pdfobjcompresslevel \pdfcompresslevel=0 \pdfobjcompresslevel=0 \fi' \
      '\ifdefined\pdfvariable \pdfvariable compresslevel=0 \pdfvariable objcompresslevel=0 \fi' \
      '\ifdefined\XeTeXversion \special{dvipdfmx:config z 0}\fi'
    printf '%s\n' '\pagestyle{empty}' '\begin{document}'
    [ -n "$2" ] && [ "$2" != - ] && printf '\\lotossetup{%s}\n' "$2"
    for n in $names; do printf 'R \\texttt{\\detokenize{%s}}=\\lotosref{@%s}/\\lotospageref{@%s}\\par\n' "$n" "$n" "$n"; done
    printf '%s\n' '\newpage' "\\lotosinput[$3]{spec.lot}" '\end{document}'
  } >$1.tex
}
# compile NAME: with shell escape and morvik on the PATH, until the
# references settle
compile() { compile_tex -runs 2-4 -path "$work/bin" -shell-escape $1; }
# refs NAME: the references of page 1, NAME=NUMBER/PAGE; each
refs() { pdftotext -f 1 -l 1 $1.pdf - | sed -n 's/^R *//p' | tr '\n' ';'; }

# ---------------------------------------------------------------- numbers
# name, setup, options, then the references expected (??: undefined)
while read -r name setup options expected; do
  doc $name "$setup" "$options"
  compile $name || continue
  got=$(refs $name)
  [ "$got" = "$expected" ] || fail "$name ($options): the references are $got, not $expected"
done <<'CASES'
all linemarks n first=3/2;got_it-2:x.y=4/2;x=4/2;y=4/2;second=9/2;bad=??/??;z=??/??;two=??/??;a=??/??;
key - n,linemarks first=3/2;got_it-2:x.y=4/2;x=4/2;y=4/2;second=9/2;bad=??/??;z=??/??;two=??/??;a=??/??;
ten linemarks n,firstnumber=10 first=12/2;got_it-2:x.y=13/2;x=13/2;y=13/2;second=18/2;bad=??/??;z=??/??;two=??/??;a=??/??;
head linemarks n,lines=1-4 first=3/2;got_it-2:x.y=4/2;x=4/2;y=4/2;second=??/??;bad=??/??;z=??/??;two=??/??;a=??/??;
tail linemarks n,lines={2-3,8-10},firstnumber=20 first=21/2;got_it-2:x.y=??/??;x=??/??;y=??/??;second=27/2;bad=??/??;z=??/??;two=??/??;a=??/??;
CASES

# ---------------------------------------------------------------- off
# no key, the key off, and the key on: the same listing; no reference
# defined without it, and LaTeX says so
doc none '' n
doc off linemarks=false n
for name in none off; do
  compile $name || continue
  got=$(refs $name)
  case $got in *=[0-9]*) fail "$name: references defined: $got" ;; esac
  grep -q "Reference \`lotos:@first' on page 1 undefined" $name.log || fail "$name: no warning of the undefined reference"
  grep -q 'lotos:@' $name.aux && fail "$name: labels of marks in the .aux"
done
# words NAME [PAGE]: the words of the pages (or of PAGE) and their boxes
words() { pdftotext -bbox ${2:+-f $2 -l $2} $1.pdf - | grep '<word'; }
words none >none.words && words off >off.words &&
  cmp -s none.words off.words || fail "linemarks=false changes the pages"
words none 2 >none2.words && words all 2 >all2.words &&
  cmp -s none2.words all2.words || fail "linemarks changes the listing"
[ -s none2.words ] || fail "no words on the listing's page"

# ---------------------------------------------------------------- links
# with hyperref: each reference and page reference links to a destination
# on page 2, that of @first above that of @second
doc links linemarks n hyperref
if compile links; then
  got=$(refs links)
  case $got in "first=3/2;"*"second=9/2;"*) ;; *) fail "links: the references are $got" ;; esac
  grep -ao '/D *(lotosmark[^)]*)' links.pdf | sed 's/.*(//; s/)$//' >targets.txt
  [ "$(wc -l <targets.txt)" -eq 10 ] || fail "links: $(wc -l <targets.txt) links to marks, not 10"
  pdfinfo -dests links.pdf >dests.txt
  first=$(head -1 targets.txt) second=$(tail -1 targets.txt)
  # "PAGE [ XYZ LEFT TOP ZOOM ] NAME": the page and top of a destination
  at() { awk -v d="\"$1\"" '$NF == d { print $1, $5 }' dests.txt; }
  set -- $(at "$first") $(at "$second")
  if [ $# -ne 4 ]; then fail "links: no destination for $first or $second"
  else
    [ "$1" = 2 ] && [ "$3" = 2 ] || fail "links: the destinations are on pages $1 and $3, not 2"
    awk -v a="$2" -v b="$4" 'BEGIN { exit !(a > b + 50) }' ||
      fail "links: the destination of @first (top $2) is not well above that of @second ($4)"
  fi
fi

# ---------------------------------------------------------------- typed
# a lotoscode body's marks, which a copy of the body holds
cat >typed.tex <<'DOC'
\documentclass{article}
\usepackage{morvik}
\begin{document}
T=\lotosref{@here}\par
\begin{lotoscode}[n, linemarks, firstnumber=5]
process P [a] : noexit :=
  a; (*@here*) stop
endproc
\end{lotoscode}
\end{document}
DOC
if compile typed; then
  got=$(pdftotext typed.pdf - | sed -n 's/^T=//p')
  [ "$got" = 6 ] || fail "typed: the reference is $got, not 6"
fi

finish "marks of lines on $engine" "references by name, excerpts, links, and nothing without the key"
