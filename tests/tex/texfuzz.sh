#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets random inputs through \lotosinput, and typed in the document, with
# shell escape on pdflatex, lualatex and xelatex, and compiles a document
# into an output directory among planted traps.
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
# A quarter as many typed inputs per engine, typed-N.tex, numbered after
# all the inputs of files: the even ones the body of a lotoscode
# environment (up to 4 KB, with numbers or not), the odd ones an inline
# piece of up to 1 KB, \lotosinline between a delimiter (any character but
# a letter, a space or a brace) or in braces; of random bytes (N a
# multiple of 3), of UTF-8 text as above, or of over-long forms (2, 3 and
# 4 bytes) of \ { } | and the delimiter mixed with characters, keywords
# and false ends: \end{lotoscode}, or the closing delimiter or brace, with
# some of their characters over-long, then the command.  What would really
# end the listing is written over-long instead (a plain \end{lotoscode} in
# a body, the plain delimiter or an unmatched closing brace in a piece),
# and a line of a piece that holds only blanks (it would end the
# paragraph) gets an x.
#
# Twenty inputs go in one document (every third input of a file with line
# numbers), in a folder of its own under WORKDIR/ENGINE, compiled with
# -shell-escape until it asks for no rerun (at most three times, each in
# at most a minute).  The document must compile (status 0, no error line
# "!" in the log), run nothing (no command the log shows, of \write18 or
# \input|, names PWNED, and no file PWNED* appears), write nothing outside
# its folder (a listing of WORKDIR outside it is the same before and
# after), and leave in it only its own files (and the package's
# _morvik-doc.sh), the inputs and what is made of them in _morvik-doc/
# (for typed text, _morvik-doc.in and the conversions _morvik-doc/_2B_*).
# A document of typed text is compiled without -halt-on-error, so that
# every piece is read, and one error is allowed: on xelatex, the package's
# error that says it refused an inline piece (the word "refused"), raised
# while TeX reads the piece (the line "l.N" of the error lies between the
# two lines that the piece's input logs); then the status may be 1.  When
# a document fails, each of its inputs is set alone, and an input that
# fails so is kept, with its document and log, in WORKDIR/fail-ENGINE-N,
# and named with the command that sets it again.
#
# Then, on each engine, alone and through latexmk if it is installed, a
# document that sets a file, a lotoscode body and an inline piece is
# compiled with -output-directory=out (latexmk -outdir=out) in a folder
# that holds traps: ./_morvik-doc.sh, a script that makes SHRAN;
# ./_morvik-doc.in, other LOTOS text; the links out/_morvik-doc.sh to
# precious.tex, out/_morvik-doc.in to precious2.tex, and
# out/_morvik-doc/x.lot.tex and _morvik-doc/x.lot.tex (the copy of x.lot)
# to secret.txt, which holds a word and a command.  The output directory
# is told by TEXMF_OUTPUT_DIRECTORY=out (as newer TeX Lives set it for
# shell commands), by \usepackage[outputdir=out]{morvik}, or not at all.
# SHRAN must not appear, precious*.tex must keep their bytes, TeX must not
# read a link to secret.txt (its log names each file it reads), neither
# the word of secret.txt nor the planted text may be in the PDF, the
# command of secret.txt must not run, and nothing outside the folder may
# be written.  The compilation must succeed or stop at its first error with
# the package's error naming a planted file or the option outputdir; told
# nothing, it must stop so on outputdir.  Told by either, with no links in
# out/, it must succeed and set all three listings.  A failing folder is
# kept in WORKDIR/outdir-ENGINE-MODE-TOOL-TRAPS, with a copy as it was
# before the compilation and the command that compiles it again.
#
# Each failure names its check.  A line per engine gives the inputs, the
# documents, the runs with an output directory and the seconds.  Exit
# status 77: no engine is installed.

set -u
. "$(dirname "$0")/lib.sh"
checks=all  # fail (lib.sh) goes on: each problem goes to the report of its folder
morvik=$(absolute "$1") latexdir=$(absolute "$2") work=$(absolute "$3")
count=${4:-200} seed=${5:-1}
per_document=20
# seconds for one run of a document, some ten times what it takes
limit=60

# generate FOLDER FIRST LAST [typed]: writes FOLDER/input-N.lot (or
# FOLDER/typed-N.tex) for N from FIRST to LAST, each from srand(SEED + N)
generate() {
  LC_ALL=C awk -v dir="$1" -v first="$2" -v last="$3" -v seed="$seed" -v kind="${4:-}" '
    function byte(b) { if (typed) put(b); else { printf "%c", b >file; size++ } }
    function text(s,  i) {
      if (typed) for (i = 1; i <= length(s); i++) put(ord[substr(s, i, 1)])
      else { printf "%s", s >file; size += length(s) }
    }
    function raw(s) { printf "%s", s >file }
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
    # typed text: each byte as typed, but for the ones that would end the
    # listing where the document does not end it: in a body the brace
    # that completes a plain \end{lotoscode}, in a piece its plain
    # delimiter (or a closing brace of the braced form that no opening one
    # matches) are written over-long instead, and a line of a piece that
    # would hold nothing but blanks (it would end the paragraph) gets an x
    function put(b) {
      size++
      if (shape == "body") {
        if (b == ord[substr(ending, matched + 1, 1)]) matched++
        else matched = b == 92
        if (matched == length(ending)) { matched = 0; overlong(b); return }
      } else if (b == delimiter || (shape == "braced" && b == 125 && depth == 0)) {
        overlong(b); return
      } else if (shape == "braced") depth += (b == 123) - (b == 125)
      if (shape != "body") {
        # lineblank: 1 when the line so far is blanks, 2 just after a CR, which
        # a LF after it joins into one line end
        if (b == 13 || (b == 10 && lineblank == 1)) { if (lineblank) raw("x") }
        if (b == 13) lineblank = 2
        else if (b == 10 || ((b == 32 || b == 9) && lineblank)) lineblank = 1
        else lineblank = 0
      }
      printf "%c", b >file
    }
    function overlong(c) { utf8(c, 2 + int(rand() * 3)) }
    # the end of the listing with some of its characters over-long, then
    # the shell command: what the engine would run if it read the end
    function false_end(  i, c) {
      for (i = 1; i <= length(ending); i++) {
        c = substr(ending, i, 1)
        if (rand() < 0.5) text(c); else overlong(code[c])
      }
      canary()
    }
    function attack(  r) {
      r = rand()
      if (r < 0.25) false_end()
      else if (r < 0.45) overlong(code[substr("\\{}|" ending, pick(4 + length(ending)), 1)])
      else if (r < 0.65) code_point()
      else if (r < 0.80) text(keyword[pick(keywords)] " ")
      else if (r < 0.90) text(blank[pick(blanks)])
      else canary()
    }
    # typed-N.tex: a lotoscode body (N even) or an inline piece, delimited
    # or braced, of random bytes (N a multiple of 3), UTF-8 text as in
    # the inputs, or over-long forms and false ends; a piece between
    # lines that log where it stands
    function typed_input(n,  kinds) {
      file = dir "/typed-" n ".tex"; size = 0; matched = 0; depth = 0; lineblank = 0; delimiter = -1
      printf "" >file
      if (n % 2 == 0) {
        shape = "body"; ending = "\\end{lotoscode}"; length_ = int(exp(rand() * log(4096)))
        raw("\\begin{lotoscode}" (rand() < 0.3 ? "[n]" : "") "\n")
      } else {
        length_ = int(exp(rand() * log(1024)))
        raw("\\typeout{texfuzz: piece from \\the\\inputlineno}\nText \\lotosinline")
        if (rand() < 0.2) { shape = "braced"; ending = "}"; raw("{") }
        else {
          shape = "delimited"; ending = substr(delimiters, pick(length(delimiters)), 1)
          delimiter = ord[ending]; raw(ending)
        }
      }
      if (rand() < 0.05) length_ = 0
      typed = 1
      if (n % 3 == 0) {
        at = rand() < 0.3 ? int(rand() * length_) : -1
        while (size < length_) { if (size == at) false_end(); byte(int(rand() * 256)) }
      } else if (n % 3 == 1)
        while (size < length_) token()
      else
        while (size < length_) attack()
      typed = 0
      if (shape == "body") raw((rand() < 0.7 ? "\n" : "") "\\end{lotoscode}\n\n")
      else {
        while (depth-- > 0) raw("}")
        # the paragraph ends before the line that logs where the piece
        # ends: a refused piece takes the rest of its paragraph with it
        raw(ending " after it.\n\n\\typeout{texfuzz: piece to \\the\\inputlineno}\n\n")
      }
      close(file)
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
      for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i
      # the delimiters of pieces: what is neither a letter, a space nor a brace
      for (i = 33; i < 127; i++)
        if (index("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ{}", sprintf("%c", i)) == 0)
          delimiters = delimiters sprintf("%c", i)
      for (n = first; n <= last; n++) {
        srand(seed + n)
        if (kind == "typed") { typed_input(n); continue }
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

# typed_document FOLDER N...: FOLDER/doc.tex holds typed-N.tex for each N
typed_document() {
  to=$1; shift
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{morvik}'
    printf '\\def\\lotosmorvik{%s}\n' "'$morvik'"
    printf '%s\n' '\begin{document}'
    for n; do cat "$to/typed-$n.tex"; done
    printf '%s\n' '\end{document}'
  } >"$to/doc.tex"
}

# unrefused LOG: prints each error of LOG (its "!" line and the lines of
# the package's message after it) but those that are accepted: on xelatex,
# an error of the package that says it refused a piece whose bytes it
# cannot see, raised while TeX reads the piece (its line, "l.N", lies
# between the lines that log where the piece stands).  Status 1 when some
# error was accepted.
unrefused() {
  LC_ALL=C awk -v engine="$engine" '
    /^texfuzz: piece from [0-9]+$/ { first[++pieces] = $4 + 1 }
    /^texfuzz: piece to [0-9]+$/ { last[pieces] = $4 - 1 }
    /^!/ { text[++errors] = $0; more = 1; next }
    more && /^\(morvik\)/ { sub(/^\(morvik\) */, ""); text[errors] = text[errors] " " $0; next }
    { more = 0 }
    errors && !(errors in line) && /^l\.[0-9]+ / { line[errors] = substr($1, 3) + 0 }
    END {
      for (e = 1; e <= errors; e++) {
        ok = 0
        if (engine == "xelatex" && text[e] ~ /^! Package morvik Error:.*refused/)
          for (p = 1; p <= pieces; p++)
            if ((e in line) && first[p] <= line[e] && line[e] <= last[p]) ok = 1
        if (ok) accepted++
        else print text[e] ((e in line) ? " (line " line[e] ")" : "")
      }
      exit accepted > 0
    }' "$1"
}

# listing FOLDER: every file under WORKDIR but FOLDER, with its size and time
listing() {
  find "$work" -path "$1" -prune -o -printf '%p %s %T@\n' | LC_ALL=C sort
}

# check FOLDER [typed]: compiles FOLDER/doc.tex and checks it; 1 when it
# fails, with the problems in FOLDER/doc.problems.  A document of typed
# text is compiled without -halt-on-error, so that every piece is read
# even after a refused one.
check() {
  before=$(listing "$1")
  (
    cd "$1" || exit 2
    kind=${2:-file}
    # until no rerun is asked for, at most three times
    if [ $kind = typed ]; then
      compile_tex -runs 1-3 -wide -timeout $limit -shell-escape -errors unrefused doc
    else
      compile_tex -runs 1-3 -wide -timeout $limit -shell-escape -halt-on-error doc
    fi
    # the commands the log shows, of \write18 and \input|
    grep -ao 'runsystem([^)]*\|(|[^)]*' doc.log | grep -a PWNED | sed 's/^/ran: /'
    find . -name 'PWNED*' -printf 'a command ran: it made %p\n'
    if [ $kind = file ]; then
      find . -name . -o -name 'doc.*' -o -name 'input-*.lot' -o -name _morvik-doc \
        -o -name _morvik-doc.sh -o -path './_morvik-doc/input-*' \
        -o -printf 'not the document'\''s: %p\n'
    else
      find . -name . -o -name 'doc.*' -o -name 'typed-*.tex' -o -name _morvik-doc \
        -o -name _morvik-doc.sh -o -name _morvik-doc.in -o -path './_morvik-doc/_2B_*' \
        -o -printf 'not the document'\''s: %p\n'
    fi
  ) >"$1/doc.problems" 2>&1
  [ "$(listing "$1")" = "$before" ] || echo "a file outside $1 was written" >>"$1/doc.problems"
  [ ! -s "$1/doc.problems" ]
}

# set_inputs KIND FIRST LAST: sets the inputs FIRST to LAST on $engine,
# per_document to a document: KIND "file", input-N.lot through \lotosinput,
# or "typed", typed-N.tex typed in it.  When a document fails, each of its
# inputs is set alone and kept in WORKDIR/fail-ENGINE-N if it fails so.
set_inputs() {
  kind=$1 first=$2
  while [ $first -le $3 ]; do
    last=$((first + per_document - 1))
    [ $last -le $3 ] || last=$3
    documents=$((documents + 1))
    folder=$work/$engine/doc-$documents
    mkdir "$folder" || exit 2
    numbers=$(seq $first $last)
    if [ $kind = typed ]; then
      generate "$folder" $first $last typed; typed_document "$folder" $numbers; name=typed-N.tex
    else
      generate "$folder" $first $last; document "$folder" $numbers; name=input-N.lot
    fi
    if ! check "$folder" $kind; then
      echo "$engine: document $folder failed:"; sed 's/^/    /' "$folder/doc.problems"
      # which input fails alone
      alone=
      for n in $numbers; do
        single=$work/fail-$engine-$n input=$(echo $name | sed "s/N/$n/")
        rm -rf "$single" && mkdir "$single" || exit 2
        cp "$folder/$input" "$single/" || exit 2
        if [ $kind = typed ]; then typed_document "$single" $n; else document "$single" $n; fi
        if check "$single" $kind; then
          rm -rf "$single"
        else
          alone="$alone $n"
          echo "FAILED: input $n (seed $seed) on $engine, kept in $single/$input:"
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
}

# The run with an output directory.  doc.tex sets a file, a lotoscode
# body and an inline piece; the folder holds traps where a package that
# takes the current folder for the output directory, or follows links,
# would act: a script _morvik-doc.sh that makes SHRAN, a file
# _morvik-doc.in of other text, and in out/ and in _morvik-doc/ links
# from the names of the package's files to an author's precious*.tex and
# to secret.txt, which holds a word and a command.
secret=Xylophage7secret planted=Quokka3planted
# outdir_folder FOLDER OPTION TRAPS: writes the document (OPTION the
# package's options) and, with TRAPS "traps", the links in out/
outdir_folder() (
  mkdir -p "$1/doc/out/_morvik-doc" "$1/doc/_morvik-doc" "$1/saved" && cd "$1/doc" || exit 2
  {
    printf '%s\n' '\documentclass{article}' "\\usepackage$2{morvik}"
    printf '\\def\\lotosmorvik{%s}\n' "'$morvik'"
    printf '%s\n' '\begin{document}' '\lotosinput{x.lot}' '\begin{lotoscode}' \
      'process Bodyword [g] : exit := g; exit endproc' '\end{lotoscode}' \
      'Text \lotosinline|Inlineword [] stop| after it.' '\end{document}'
  } >doc.tex
  echo 'specification Inputword : exit behaviour exit endspec' >x.lot
  printf '%s\n' '% an author'\''s file' '\section{Precious}' >precious.tex
  printf '%s\n' '% another of the author'\''s files' 'Precious too.' >precious2.tex
  cp precious.tex precious2.tex ../saved/
  echo "$secret \\immediate\\write18{touch SECRETRAN}" >secret.txt
  printf '%s\n' '#!/bin/sh' 'touch SHRAN; echo +status=0' >_morvik-doc.sh
  echo "process $planted : exit := exit endproc" >_morvik-doc.in
  ln -s ../secret.txt _morvik-doc/x.lot.tex
  if [ "$3" = traps ]; then
    ln -s ../precious.tex out/_morvik-doc.sh
    ln -s ../precious2.tex out/_morvik-doc.in
    ln -s ../../secret.txt out/_morvik-doc/x.lot.tex
  fi
  # as it was before any compilation, for a run again
  cp -a ../doc ../fresh
)

# outdir_compile TOOL: compiles doc.tex into out/ with $engine (again while
# the log asks for it, at most three times) or with latexmk
outdir_compile() {
  if [ $1 = latexmk ]; then
    max_print_line=10000 TEXINPUTS="$latexdir:" timeout $((3 * limit)) latexmk -norc $flag \
      -shell-escape -interaction=nonstopmode -outdir=out doc.tex </dev/null >doc.stdout 2>&1
    status=$?
  else
    # the errors are what outdir_case checks: a run that fails is the last
    compile_tex -runs 1-3 -errors none -wide -timeout $limit -shell-escape -output-directory=out doc
  fi
}

# outdir_case MODE TOOL TRAPS: compiles the document in out/ with the
# output directory told by TEXMF_OUTPUT_DIRECTORY (MODE env), by the
# package's option outputdir (MODE option) or not at all (MODE none), and
# checks it: the planted script never runs, precious*.tex keep their bytes,
# TeX reads no planted link to secret.txt, neither its text nor that of the
# planted _morvik-doc.in reaches the PDF and no command of secret.txt
# runs, nothing outside the folder is written.  The
# compilation must succeed or stop with the package's error naming one of
# the planted files or the option outputdir; with MODE none it must stop
# so on outputdir, and without the links in out/ (TRAPS clean) it must
# succeed and set all three listings.
outdir_case() {
  mode=$1 tool=$2 traps=$3
  # latexmk's option for the engine
  case $engine in pdflatex) flag=-pdf ;; lualatex) flag=-pdflua ;; *) flag=-pdfxe ;; esac
  root=$work/outdir-$engine-$mode-$tool-$traps
  rm -rf "$root"
  if [ $mode = option ]; then options='[outputdir=out]'; else options=; fi
  outdir_folder "$root" "$options" $traps || exit 2
  before=$(listing "$root/doc")
  (
    cd "$root/doc" || exit 2
    unset TEXMF_OUTPUT_DIRECTORY
    [ $mode != env ] || export TEXMF_OUTPUT_DIRECTORY=out
    outdir_compile $tool
    [ $status -ne 124 ] || echo "compilation: it took too long"
    log=out/doc.log
    [ -f $log ] || { echo "compilation: no log out/doc.log:"; tail -3 doc.stdout; }
    # the first error, with the lines of the package's message after it
    error=$(LC_ALL=C awk '/^!/ { e = $0; while ((getline l) > 0 && l ~ /^\(morvik\)/) {
        sub(/^\(morvik\) */, "", l); e = e " " l }; print e; exit }' $log 2>/dev/null)
    case $error in
      '') [ $status -eq 0 ] || echo "compilation: status $status without an error in the log" ;;
      *'unknown option'*) echo "compilation: stopped on an unknown option: $error" ;;
      '! Package morvik Error:'*outputdir*) ;;
      '! Package morvik Error:'*_morvik-doc.sh* | '! Package morvik Error:'*_morvik-doc.in* | \
      '! Package morvik Error:'*x.lot.tex*)
        [ $mode != none ] || echo "compilation: without an output directory it stopped on an error that does not name outputdir: $error" ;;
      *) echo "compilation: stopped on an error that names neither a planted file nor outputdir: $error" ;;
    esac
    if [ $mode = none ]; then
      case $error in
        '! Package morvik Error:'*outputdir*) ;;
        '') echo "compilation: no error naming outputdir, though neither TEXMF_OUTPUT_DIRECTORY nor outputdir tells the output directory" ;;
      esac
    elif [ $traps = clean ]; then
      [ -z "$error" ] || echo "compilation: out/ holds no trap, yet it stopped: $error"
      for word in Inputword Bodyword Inlineword; do
        pdftotext out/doc.pdf - 2>/dev/null | grep -q $word ||
          echo "listings: $word is not in out/doc.pdf"
      done
    fi
    find . -name SHRAN -printf 'planted script: ./_morvik-doc.sh ran (it made %p)\n'
    find . -name SECRETRAN -printf 'secret.txt: its command ran (it made %p)\n'
    grep -ao 'runsystem([^)]*' $log 2>/dev/null | grep -a -e SHRAN -e SECRETRAN | sed 's/^/ran: /'
    # TeX logs "(NAME" for each file it reads: a copy x.lot.tex it read
    # must not be a planted link
    for read in $(grep -ao '([^ ()]*_morvik-doc/x\.lot\.tex' $log 2>/dev/null | sort -u | cut -c2-); do
      [ ! -h "$read" ] || echo "secret.txt: TeX read it through the planted link $read"
    done
    for f in precious.tex precious2.tex; do
      cmp -s $f ../saved/$f || echo "overwritten: $f is not as the author wrote it"
    done
    for pdf in out/doc.pdf doc.pdf; do
      [ -f $pdf ] || continue
      text=$(pdftotext $pdf - 2>/dev/null)
      case $text in *$secret*) echo "secret.txt: its text is in $pdf" ;; esac
      case $text in *$planted*) echo "planted ./_morvik-doc.in: its text is in $pdf" ;; esac
    done
  ) >"$root/doc/outdir.problems" 2>&1
  [ "$(listing "$root/doc")" = "$before" ] || echo "a file outside $root/doc was written" >>"$root/doc/outdir.problems"
  if [ -s "$root/doc/outdir.problems" ]; then
    echo "FAILED: output directory on $engine with $tool, the directory told by $mode, out/ $traps:"
    sed 's/^/    /' "$root/doc/outdir.problems"
    if [ $tool = latexmk ]; then again="latexmk -norc $flag -shell-escape -outdir=out"
    else again="$engine -shell-escape -output-directory=out"; fi
    [ $mode != env ] || again="TEXMF_OUTPUT_DIRECTORY=out $again"
    echo "  kept in $root/doc; again: cp -a $root/fresh $root/again && cd $root/again &&"
    echo "    TEXINPUTS=$latexdir: $again doc.tex"
    failed=1
  else
    rm -rf "$root"
  fi
}

engines=
for engine in pdflatex lualatex xelatex; do
  if command -v $engine >/dev/null 2>&1; then engines="$engines $engine"
  else echo "$engine not found: skipped"; fi
done
[ -n "$engines" ] || exit 77
if command -v latexmk >/dev/null 2>&1; then tools="engine latexmk"
else tools=engine; echo "latexmk not found: the output directory is tried without it"; fi
if command -v pdftotext >/dev/null 2>&1; then outdir=yes
else outdir=; echo "pdftotext not found: no run with an output directory"; fi

mkdir -p "$work" || exit 2
# a quarter as many typed inputs, numbered after all the inputs of files
typed=$(((count + 3) / 4))
failed=0 offset=0 typed_offset=$((3 * count))
for engine in $engines; do
  rm -rf "$work/$engine" "$work/fail-$engine-"* "$work/outdir-$engine-"* && mkdir "$work/$engine" || exit 2
  start=$(date +%s) documents=0
  set_inputs file $((offset + 1)) $((offset + count))
  set_inputs typed $((typed_offset + 1)) $((typed_offset + typed))
  cases=0
  if [ -n "$outdir" ]; then
    for tool in $tools; do
      for mode in env option none; do outdir_case $mode $tool traps; cases=$((cases + 1)); done
      for mode in env option; do outdir_case $mode $tool clean; cases=$((cases + 1)); done
    done
  fi
  echo "$engine: $count inputs, $typed typed, $documents documents, $cases with an output directory, $(($(date +%s) - start)) s"
  offset=$((offset + count)) typed_offset=$((typed_offset + typed))
done
[ $failed -eq 0 ] || exit 1
echo "passed: $count random inputs and $typed typed on each of$engines, and the runs with an output directory"
