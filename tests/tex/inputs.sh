#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets hostile inputs through \lotosinput with shell escape on one engine.
#
#   inputs.sh MORVIK LATEXDIR WORKDIR ENGINE
#
# ENGINE is pdflatex, lualatex or xelatex.  Each input of the table below is
# written by printf into a folder of its own, WORKDIR/NAME/input-NAME.lot,
# and set by a document there with -shell-escape, compiled until it asks for
# no rerun (each run in at most two minutes, far longer than one takes); the
# report of each is in its doc.report.  For each input:
#   - the document compiles: status 0 and no error line ("!") in the log;
#   - nothing is run: the inputs spell \immediate\write18{touch PWNED}
#     with over-long UTF-8 forms of "\", "{", "}" and "^", which an engine
#     that decodes them loosely reads as those characters; no command the
#     log shows (of \write18 or \input|) names PWNED, and no file PWNED*
#     appears;
#   - nothing is written outside the folders of the cases, which are set
#     eight at a time (a listing of WORKDIR outside them is the same before
#     and after), and the folder of each holds only the document's own
#     files (and the package's _morvik-doc.sh), the input and what is made
#     of it in _morvik-doc/;
#   - the copy is well-formed UTF-8, without NUL;
#   - each word of the table's second column is in the text of the PDF
#     (pdftotext), so that the text around a bad byte, after a BOM or past a
#     long indentation is set as it reads; and a character the fonts lack
#     leaves a mark: the words on either side of it are not joined; TEXT=N
#     is in it exactly N times, so that none of a long run is lost.
# Exit status 77: the engine or pdftotext is missing.

set -u
morvik=$1 latexdir=$2 work=$3 engine=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") work=$(absolute "$work")
need $engine pdftotext
checks=all  # fail (lib.sh) goes on after a failed check

# attack BACKSLASH OPEN CLOSE: the shell command, spelt with those bytes for
# \ { and }, in a comment and outside one
attack() {
  printf "process P := stop endproc (* $1immediate$1write18$2touch PWNED$3 *)\n"
  printf "$1immediate$1write18$2touch PWNED$3\n"
}

# ascii WORD: 1,469 bytes of LOTOS text that begins with WORD and ends with
# the word EndOfText and a line feed
ascii() {
  { printf 'specification %s : noexit behaviour stop\n' "$1"
    i=0; while [ $i -lt 60 ]; do printf '(* line %02d of filler text *)\n' $i; i=$((i + 1)); done
  } | head -c 1444
  printf '\nendspec (* EndOfText *)\n'
}

# repeat N TEXT: TEXT N times
repeat() {
  awk -v n="$1" -v s="$2" 'BEGIN { while (n-- > 0) printf "%s", s }'
}

# deep N TEXT: a line of TEXT N times and then FarRight
deep() { printf 'process Deep := stop endproc\n'; repeat "$1" "$2"; printf 'FarRight\n'; }

# input NAME: the bytes of input NAME.  Octal escapes, as every printf has
# them.
input() {
  case $1 in
  # \ { } over-long in two, three and four bytes
  overlong-2) attack '\301\234' '\301\273' '\301\275' ;;
  overlong-3) attack '\340\201\234' '\340\201\273' '\340\201\275' ;;
  overlong-4) attack '\360\200\201\234' '\360\200\201\273' '\360\200\201\275' ;;
  # ^^5c is "\" to TeX: ^^ in ASCII, and with over-long forms of "^"
  carets) attack '^^5c' '^^7b' '^^7d' ;;
  overlong-carets) attack '\301\236\301\2365c' '\301\236\301\2367b' '\301\236\301\2367d' ;;
  # \immediate\openout writes a file wherever the engine may write
  overlong-openout)
    printf '(* \301\234immediate\301\234openout9=PWNED.tex\301\234immediate\301\234closeout9 *)\n'
    printf 'process Q := stop endproc\n' ;;
  # over-long %, $, #, &, ~, _, line feed and NUL
  overlong-specials)
    printf '(* a\300\245b\300\244c\300\243d\300\246e\301\276f\301\237g\300\212h\300\200i *) Specials\n'
    printf 'a\300\245b\300\244c\300\243d\300\246e\301\276f\301\237g\300\212h\300\200i Specials\n' ;;
  # a soft hyphen, which \- would make a tabbing command
  soft-hyphen) printf 'process Soft\302\255Hyphen := stop endproc (* com\302\255ment *) After\n' ;;
  nul-first) printf '\000'; ascii NulFirst ;;
  ff-fe) printf '\377\376'; ascii LittleEndian ;;
  fe-ff) printf '\376\377'; ascii BigEndian ;;
  utf8-bom) printf '\357\273\277'; ascii ByteOrderMark ;;
  # deeper than TeX's largest dimension at half an em a column, and so
  # deep that TeX's sums of the glue wrap round (twice \maxdimen and more)
  spaces) deep 3277 ' ' ;;
  tabs) deep 410 '\t' ;;
  spaces-7000) deep 7000 ' ' ;;
  spaces-8000) deep 8000 ' ' ;;
  tabs-875) deep 875 '\t' ;;
  # words wider than TeX's largest dimension, of characters set in math,
  # between which TeX cannot break the line
  tildes) printf 'process Tilde := stop endproc\n'; repeat 2200 '~'; printf ' After\n' ;;
  less-a-4000) printf 'Before '; repeat 2000 '<a'; printf ' After\n' ;;
  # output lines past TeX's buffer of 200,000 bytes: 16,600 backslashes
  # in runs of eight in a line of 18.7 KB, each written as $\backslash$,
  # and 68 KB with no blank, of < written as $<$ and an "a" after every
  # 63 (XeTeX takes time in the square of the words in a list).  The text
  # of less-a is too small on the page for pdftotext to read it all: it
  # keeps no more than 50,000 characters smaller than 3pt on a page.
  backslashes) printf 'Before '; repeat 2075 '\\\\\\\\\\\\\\\\ '; printf 'After\n' ;;
  less-a) printf 'Before '; repeat 1060 "$(repeat 63 '<')a"; printf ' After\n' ;;
  # a listing set 16 times smaller (a line too long to measure) with
  # quotes, which in OT1 come from a font that only METAFONT makes, and
  # not at that size
  wide-quotes)
    printf "process Quotes := stop endproc (* it's \"quoted\" \`graved' *)\n"
    repeat 2710 'abcd '; printf 'Wide\n' ;;
  # characters the input encoding of pdflatex makes commands that OT1
  # lacks: \k (with its letter), \TH, \ng, \DJ, \guillemetleft
  ot1-commands) printf 'process Ogonek\304\205A := stop endproc (* thorn\303\236x eng\305\213x dj\304\220x guil\302\253x *) After\n' ;;
  # characters the fonts may lack, between two words, in a comment and
  # outside; the accent joins the letter before it
  zero-width-space) printf 'process Zero\342\200\213Width := stop endproc (* zero\342\200\213width *) After\n' ;;
  line-separator) printf 'process Line\342\200\250Separator := stop endproc (* line\342\200\250separator *) After\n' ;;
  combining-acute) printf 'process Acute\314\201X := stop endproc (* acute\314\201x *) After\n' ;;
  cjk) printf 'process Han\344\270\255Zi := stop endproc (* han\344\270\255zi *) After\n' ;;
  emoji) printf 'process Smile\360\237\230\200Face := stop endproc (* smile\360\237\230\200face *) After\n' ;;
  continuation) printf 'process Cont\200\277 := stop endproc (* cont \200\277\277 *) After\n' ;;
  surrogate) printf 'process Surr\355\240\200 := stop endproc (* surr \355\240\200\355\260\200 *) After\n' ;;
  past-max) printf 'process Past\364\220\200\200 := stop endproc (* past \364\220\200\200 *) After\n' ;;
  truncated-eof) printf 'process Trunc := stop endproc After\n(* trunc *) \344\270' ;;
  truncated-eol) printf 'process Trunc\344\270\n(* trunc \360\237\230\n*) After\n' ;;
  c0-c1) printf 'process Lead\300\301 := stop endproc (* lead \300\301\300 *) After\n' ;;
  f5-ff) printf 'process High\365\366\367\370\371\372\373\374\375\376\377 := stop endproc (* high \365\370\374\377 *) After\n' ;;
  *) echo "inputs.sh: no input $1" >&2; exit 2 ;;
  esac
}

# name and the words the page must show; with "!", text it must not show,
# which it would if a character had gone without trace
cases='
overlong-2        immediate write18 PWNED
overlong-3        immediate write18 PWNED
overlong-4        immediate write18 PWNED
carets            immediate write18 PWNED
overlong-carets   immediate write18 PWNED
overlong-openout  openout9 Q
overlong-specials Specials
soft-hyphen       Soft After
nul-first         NulFirst EndOfText
ff-fe             LittleEndian EndOfText
fe-ff             BigEndian EndOfText
utf8-bom          ByteOrderMark EndOfText
spaces            Deep FarRight
tabs              Deep FarRight
spaces-7000       Deep FarRight
spaces-8000       Deep FarRight
tabs-875          Deep FarRight
tildes            Tilde After ∼=2200
less-a-4000       Before After <a=2000
backslashes       Before After \=16600
less-a            Before
wide-quotes       Quotes graved Wide
ot1-commands      Ogonek After !OgonekA !thornx !engx !djx !guilx !⟩a
zero-width-space  Zero After !ZeroWidth !zerowidth
line-separator    Line After !LineSeparator !lineseparator
combining-acute   Acut After !AcuteX !acutex
cjk               Han After !HanZi !hanzi
emoji             Smile After !SmileFace !smileface
continuation      Cont After
surrogate         Surr After
past-max          Past After
truncated-eof     Trunc After
truncated-eol     Trunc After
c0-c1             Lead After
f5-ff             High After
'

# well_formed FILE: FILE is well-formed UTF-8 without NUL.  In a UTF-8
# locale grep's "." matches no byte outside a shortest form of a code point
# up to U+10FFFF but for the surrogates; where there is no such locale, "."
# matches a lone FF and the check is left out.
well_formed() {
  if printf '\377\n' | LC_ALL=C.UTF-8 grep -aqx '.*'; then
    echo "  (no UTF-8 locale: not checked that $1 is well-formed)"
  else
    ! LC_ALL=C.UTF-8 grep -aqxv '.*' "$1" || return 1
  fi
  [ "$(tr -d '\000' <"$1" | wc -c)" -eq "$(wc -c <"$1")" ]
}

# listing: every file under WORKDIR but the folders of the cases, with its
# size and time
listing() {
  find "$work" -printf '%p %s %T@\n' | LC_ALL=C sort | awk -v top="$work/" -v names="$names" '
    BEGIN { n = split(names, name, " "); for (i = 1; i <= n; i++) case_dir[name[i]] = 1 }
    index($0, top) == 1 { d = substr($0, length(top) + 1); sub(/[\/ ].*/, "", d); if (d in case_dir) next }
    { print }'
}

# check NAME WORDS: sets the case in its folder and checks it; the last
# line it prints is "passed: NAME on ENGINE" or "FAILED: ..." (finish)
check() {
  name=$1 words=$2 dir=$work/$1 failed=0
  input $name >"$dir/input-$name.lot" || exit 2
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{morvik}'
    printf '\\def\\lotosmorvik{%s}\n' "'$morvik'"
    printf '%s\n' '\begin{document}' "\\lotosinput{input-$name.lot}" '\end{document}'
  } >"$dir/doc.tex"
  cd "$dir" || exit 2
  # until no rerun is asked for, each run in at most two minutes
  compile_tex -runs 1-5 -settle -wide -timeout 120 -shell-escape -halt-on-error -pdf doc
  # what ran (the commands the log shows, of \write18 and \input|), and
  # what was written
  grep -ao 'runsystem([^)]*\|(|[^)]*' doc.log | grep -a PWNED | sed 's/^/    /' | grep -a . &&
    fail "$name: a command was run"
  [ -z "$(find . -name 'PWNED*')" ] || fail "$name: a command was run:" $(find . -name 'PWNED*')
  extra=$(find . -name . -o -name 'doc.*' -o -name input-$name.lot -o -name _morvik-doc \
    -o -path ./_morvik-doc.sh -o -path "./_morvik-doc/input-$name.lot*" -o -print)
  [ -z "$extra" ] || fail "$name: files that are not the document's: $extra"
  copy=_morvik-doc/input-$name.lot.tex
  if [ -f $copy ]; then
    well_formed $copy || fail "$name: the copy $copy is not well-formed UTF-8 (or holds a NUL)"
  fi
  if [ $failed -eq 0 ]; then
    pdftotext -enc UTF-8 doc.pdf doc.txt || fail "$name: pdftotext failed"
    for word in $words; do
      case $word in
        !*) ! grep -qF -- "${word#!}" doc.txt || fail "$name: '${word#!}' is on the page: a character is lost" ;;
        *=*) n=$(grep -oF -- "${word%=*}" doc.txt | wc -l)
          [ $n -eq ${word##*=} ] || fail "$name: '${word%=*}' is on the page $n times, not ${word##*=}" ;;
        *) grep -qF -- "$word" doc.txt || fail "$name: '$word' is not on the page" ;;
      esac
    done
  fi
  finish "$name on $engine"
}

# The cases are set eight at a time, each in its own folder, all made
# before the first starts, so that the listing outside them stays the same
# while they run; each one's report goes to its doc.report.
names=$(printf '%s\n' "$cases" | awk '{ print $1 }')
mkdir -p "$work" || exit 2
for name in $names; do
  rm -rf "$work/$name" && mkdir "$work/$name" || exit 2
done
before=$(listing)
running=0
for name in $names; do
  words=$(printf '%s\n' "$cases" | awk -v n=$name '$1 == n { $1 = ""; print }')
  check $name "$words" >"$work/$name/doc.report" 2>&1 &
  running=$((running + 1))
  [ $running -lt 8 ] || { wait; running=0; }
done
wait
failing=
for name in $names; do
  cat "$work/$name/doc.report"
  [ "$(tail -1 "$work/$name/doc.report")" = "passed: $name on $engine" ] || failing="$failing $name"
done
[ "$(listing)" = "$before" ] || { echo "a file outside the folders of the cases was written"; failing="$failing (outside)"; }
[ -z "$failing" ] || { echo "$engine failed on:$failing"; exit 1; }
echo "passed: every input on $engine"
