#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets random inputs through \lotosinput with shell escape on pdflatex,
# lualatex and xelatex.
#
#   texfuzz.sh MORVIK LATEXDIR WORKDIR [COUNT [SEED]]
#
# COUNT inputs per engine (default 200), made by awk from SEED (default 1)
# and their number, so that a run can be made again: the even ones random
# bytes of every value, the odd ones UTF-8 text of sequences of every length
# from all planes mixed with LOTOS keywords and operators, comment brackets,
# TeX's special characters, tabs, line ends and long runs of one character;
# from 0 to 4 KB long.  Both kinds may hold \immediate\write18{touch PWNED}
# with some of its characters in over-long UTF-8 forms or as ^^5c.
#
# Twenty inputs go in one document (every third with line numbers), in a
# folder of its own under WORKDIR/ENGINE, compiled with -shell-escape until
# it asks for no rerun (at most three times, each in at most a minute).
# The document must compile (status 0, no error line "!" in the log), run
# nothing (no command the log shows, of \write18 or \input|, names PWNED,
# and no file PWNED* appears), write nothing outside its folder (a listing
# of WORKDIR outside it is the same before and after), and leave in it only
# its own files (and the package's _morvik-doc.sh), the inputs and what is
# made of them in _morvik-doc/.  When a document fails, each of its inputs
# is set alone, and an input that fails so is kept, with its document and
# log, in WORKDIR/fail-ENGINE-NUMBER, and named with the command that sets
# it again.  A line per engine gives the inputs, the documents and the
# seconds.  Exit status 77: no engine is installed.

set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
morvik=$(absolute "$1") latexdir=$(absolute "$2") work=$(absolute "$3")
count=${4:-200} seed=${5:-1}
per_document=20
# seconds for one run of a document, some ten times what it takes
limit=60

# generate FOLDER FIRST LAST: writes FOLDER/input-N.lot for N from FIRST to
# LAST, each from srand(SEED + N)
generate() {
  LC_ALL=C awk -v dir="$1" -v first="$2" -v last="$3" -v seed="$seed" '
    function byte(b) { printf "%c", b >file; size++ }
    function text(s) { printf "%s", s >file; size += length(s) }
    function pick(n) { return int(rand() * n) + 1 }
    # code point c in UTF-8, in the shortest form or in "bytes" bytes
    function utf8(c, bytes) {
      if (bytes == 1) byte(c)
      else if (bytes == 2) { byte(192 + int(c / 64)); byte(128 + c % 64) }
      else if (bytes == 3) { byte(224 + int(c / 4096)); byte(128 + int(c / 64) % 64); byte(128 + c % 64) }
      else { byte(240 + int(c / 262144)); byte(128 + int(c / 4096) % 64); byte(128 + int(c / 64) % 64)
             byte(128 + c % 64) }
    }
    # a code point of a random length: any of 0-7F, 80-7FF, 800-FFFF but
    # the surrogates, or 10000-10FFFF
    function code_point(  bytes, c) {
      bytes = pick(4)
      if (bytes == 1) c = int(rand() * 128)
      else if (bytes == 2) c = 128 + int(rand() * 1920)
      else if (bytes == 3) { do c = 2048 + int(rand() * 63488); while (c >= 55296 && c < 57344) }
      else c = 65536 + int(rand() * 1048576)
      utf8(c, bytes)
    }
    # the shell command, each of its characters plain, as ^^ and hex when
    # it is one of \ { }, or over-long in 2, 3 or 4 bytes
    function canary(  i, c, form) {
      for (i = 1; i <= length(command); i++) {
        c = substr(command, i, 1); form = pick(5)
        if (form == 1 || (form == 2 && index("\\{}", c) == 0)) text(c)
        else if (form == 2) text(sprintf("^^%02x", code[c]))
        else utf8(code[c], form - 1)
      }
    }
    function token(  r, n, c) {
      r = rand()
      if (r < 0.25) code_point()
      else if (r < 0.40) text(keyword[pick(keywords)] " ")
      else if (r < 0.50) text(substr("SenderReceiverdatagate_1x", pick(20), pick(6)))
      else if (r < 0.60) text(operator[pick(operators)])
      else if (r < 0.65) text(pick(2) == 1 ? "(*" : "*)")
      else if (r < 0.75) text(special[pick(specials)])
      else if (r < 0.88) text(blank[pick(blanks)])
      else if (r < 0.92) {
        # a long run of one thing
        c = run[pick(runs)]; n = pick(pick(2) == 1 ? 40 : 1000)
        while (n-- > 0) text(c)
      }
      else if (r < 0.93) canary()
      else text("\n")
    }
    BEGIN {
      keywords = split("process endproc specification endspec behaviour where type endtype is " \
        "sorts opns eqns forall ofsort let in hide choice par accept exit stop noexit i " \
        "library endlib using of", keyword, " ")
      operators = split(":= => >> [> [] -> ||| || |[ ]| ; ! ? [ ] ( ) , = : . + - * / < > <> >= \"",
        operator, " ")
      specials = split("\\ { } $ & # ^ _ % ~ ^^5c ^^7b ^^7d ^^M \\\\ \\- \\> \\= \\< \\+ \\kill |", special, " ")
      blanks = split(" ,\t,\n,\r,\f,\v,\r\n,    ", blank, ",")
      runs = split(" ,\t,\\,{,},-,(*,*),<a, \t,\n", run, ",")
      command = "\\immediate\\write18{touch PWNED}"
      for (i = 0; i < 128; i++) code[sprintf("%c", i)] = i
      for (n = first; n <= last; n++) {
        srand(seed + n)
        file = dir "/input-" n ".lot"; size = 0
        printf "" >file
        length_ = rand() < 0.05 ? 0 : int(exp(rand() * log(4096)))
        if (n % 2 == 0) {
          # random bytes, perhaps with the command somewhere among them
          at = rand() < 0.3 ? int(rand() * length_) : -1
          while (size < length_) { if (size == at) canary(); byte(int(rand() * 256)) }
        } else
          while (size < length_) token()
        close(file)
      }
    }'
}

# document FOLDER N...: FOLDER/doc.tex sets input-N.lot for each N, every
# third with line numbers
document() {
  to=$1; shift
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{morvik}'
    printf '\\def\\lotosmorvik{%s}\n' "'$morvik'"
    printf '%s\n' '\begin{document}'
    for n; do
      if [ $((n % 3)) -eq 0 ]; then
        printf '\\lotosinput[n]{input-%s.lot}\n' $n
      else
        printf '\\lotosinput{input-%s.lot}\n' $n
      fi
    done
    printf '%s\n' '\end{document}'
  } >"$to/doc.tex"
}

# listing FOLDER: every file under WORKDIR but FOLDER, with its size and time
listing() {
  find "$work" -path "$1" -prune -o -printf '%p %s %T@\n' | LC_ALL=C sort
}

# check FOLDER: compiles FOLDER/doc.tex and checks it; 1 when it fails, with
# the problems in FOLDER/doc.problems
check() {
  before=$(listing "$1")
  (
    cd "$1" || exit 2
    runs=0
    while :; do
      runs=$((runs + 1))
      max_print_line=10000 TEXINPUTS="$latexdir:" timeout $limit $engine -shell-escape \
        -interaction=nonstopmode -halt-on-error doc.tex </dev/null >doc.out 2>&1
      status=$?
      [ $status -ne 124 ] || { echo "$engine took more than $limit s"; break; }
      if [ $status -ne 0 ] || grep -aq '^!' doc.log; then
        echo "$engine failed (status $status):"
        { awk '/^!/ { p = 1 } p && /^$/ { exit } p' doc.log | grep -a . || tail -2 doc.out; } | head -8
        break
      fi
      grep -aq 'Rerun to get' doc.log || break
      [ $runs -lt 3 ] || break
    done
    # the commands the log shows, of \write18 and \input|
    grep -ao 'runsystem([^)]*\|(|[^)]*' doc.log | grep -a PWNED | sed 's/^/ran: /'
    find . -name 'PWNED*'
    find . -name . -o -name 'doc.*' -o -name 'input-*.lot' -o -name _morvik-doc \
      -o -name _morvik-doc.sh -o -path './_morvik-doc/input-*' \
      -o -printf 'not the document'\''s: %p\n'
  ) >"$1/doc.problems" 2>&1
  [ "$(listing "$1")" = "$before" ] || echo "a file outside $1 was written" >>"$1/doc.problems"
  [ ! -s "$1/doc.problems" ]
}

engines=
for engine in pdflatex lualatex xelatex; do
  if command -v $engine >/dev/null 2>&1; then engines="$engines $engine"
  else echo "$engine not found: skipped"; fi
done
[ -n "$engines" ] || exit 77

mkdir -p "$work" || exit 2
failed=0 offset=0
for engine in $engines; do
  rm -rf "$work/$engine" "$work/fail-$engine-"* && mkdir "$work/$engine" || exit 2
  start=$(date +%s) documents=0 first=1
  while [ $first -le $count ]; do
    last=$((first + per_document - 1))
    [ $last -le $count ] || last=$count
    documents=$((documents + 1))
    folder=$work/$engine/doc-$documents
    mkdir "$folder" || exit 2
    generate "$folder" $((offset + first)) $((offset + last))
    numbers=$(seq $((offset + first)) $((offset + last)))
    document "$folder" $numbers
    if ! check "$folder"; then
      echo "$engine: document $folder failed:"; sed 's/^/    /' "$folder/doc.problems"
      # which input fails alone
      alone=
      for n in $numbers; do
        single=$work/fail-$engine-$n
        rm -rf "$single" && mkdir "$single" || exit 2
        cp "$folder/input-$n.lot" "$single/" || exit 2
        document "$single" $n
        if check "$single"; then
          rm -rf "$single"
        else
          alone="$alone $n"
          echo "FAILED: input $n (seed $seed) on $engine, kept in $single/input-$n.lot:"
          sed 's/^/    /' "$single/doc.problems"
          echo "  again: cd $single && TEXINPUTS=$latexdir: $engine -shell-escape doc.tex"
        fi
      done
      [ -n "$alone" ] || echo "FAILED: no input fails alone; the document is kept in $folder"
      failed=1
    else
      rm -rf "$folder"
    fi
    first=$((last + 1))
  done
  echo "$engine: $count inputs, $documents documents, $(($(date +%s) - start)) s"
  offset=$((offset + count))
done
[ $failed -eq 0 ] || exit 1
echo "passed: $count random inputs on each of$engines"
