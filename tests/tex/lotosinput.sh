#!/bin/sh
# Checks \lotosinput, which converts LOTOS text while the document compiles.
#
#   lotosinput.sh SCENARIO MORVIK LATEXDIR WORKDIR LOT
#
# Scenarios:
#   shell-escape     with -shell-escape: copies appear in _morvik-doc/ for
#                    protocol.lot (plain and numbered, by [n] and by
#                    [numbers, ...] alike), lot/protocol.lot,
#                    lot_protocol.lot (another copy: no two sources share
#                    one) and a name full of shell characters, equal to
#                    what morvik writes; a copy newer than its source is
#                    kept, one older is made again, and a failed conversion
#                    is an error and leaves no copy; latexmk (when
#                    installed), with the README's latexmkrc, builds the
#                    document, and latexmk -C removes the copies and their
#                    folder but no source
#   no-shell-escape  without shell escape (and with the restricted one that
#                    TeX installs by default): existing copies are set, a
#                    stale one with a warning, and morvik is not run
#   no-copy          without shell escape and without a copy: the document
#                    fails with the error that says how to convert, and
#                    that command, pasted into sh, makes the copy, also for
#                    a name with spaces
#   quote            a name with a single quote is refused, nothing is run
# Exit status 77: pdflatex is missing.

set -u
scenario=$1 morvik=$2 latexdir=$3 work=$4 lot=$5
# the script changes directory: make the paths absolute
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") lot=$(absolute "$lot")

command -v pdflatex >/dev/null 2>&1 || { echo "pdflatex not found: skipped"; exit 77; }

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/lot" || exit 2
cd "$work" || exit 2
cp "$lot" protocol.lot && cp "$lot" lot/protocol.lot || exit 2
odd='a b;`touch pwned`&.lot'
cp "$lot" "$odd" || exit 2
printf '(* another source *)\n' >lot_protocol.lot || exit 2
copies=_morvik-doc

# document BODY... : writes doc.tex that sets each BODY line
document() {
  {
    printf '%s\n' '\documentclass{article}' '\usepackage{morvik}'
    printf '\\def\\lotosmorvik{%s}\n' "'$morvik'"
    printf '%s\n' '\begin{document}' "$@" '\end{document}'
  } >doc.tex
}

# run [PDFLATEX_OPTION]: compiles doc.tex, log lines unwrapped
run() {
  rm -f doc.pdf
  max_print_line=10000 TEXINPUTS="$latexdir:" \
    pdflatex "$@" -interaction=nonstopmode -halt-on-error doc.tex </dev/null >pdflatex.out 2>&1
}

# no_errors: the last run succeeded with a clean log
no_errors() {
  if [ $status -ne 0 ] || grep -q '^!' doc.log; then
    grep -A6 '^!' doc.log | head -30
    fail "pdflatex reported errors (status $status)"
  fi
}

# error_text: the text of the morvik errors in the log, one line each
# (messages are wrapped, continuation lines begin with "(morvik)")
error_text() {
  awk '/^! Package morvik Error:/ { if (text != "") print text; text = $0; next }
       /^\(morvik\)/ && text != "" { sub(/^\(morvik\) */, ""); text = text " " $0; next }
       { if (text != "") print text; text = "" }
       END { if (text != "") print text }' doc.log
}

# is_conversion COPY SOURCE [-n]: COPY holds what morvik writes for SOURCE
is_conversion() {
  "$morvik" ${3:-} <"$2" | cmp -s - "$1"
}

case $scenario in
shell-escape)
  document '\lotosinput{protocol.lot}' '\lotosinput[n]{protocol.lot}' \
    '\lotosinput[numbers, lines=2-3, caption=Excerpt]{protocol.lot}' \
    '\lotosinput{lot/protocol.lot}' '\lotosinput{lot_protocol.lot}' "\\lotosinput{$odd}"
  run -shell-escape; status=$?
  no_errors
  is_conversion $copies/protocol.lot.tex protocol.lot || fail "wrong protocol.lot.tex"
  is_conversion $copies/protocol.lot+n.tex protocol.lot -n || fail "wrong protocol.lot+n.tex"
  is_conversion $copies/lot_2F_protocol.lot.tex lot/protocol.lot ||
    fail "wrong copy of lot/protocol.lot"
  is_conversion $copies/lot_5F_protocol.lot.tex lot_protocol.lot ||
    fail "wrong copy of lot_protocol.lot"
  is_conversion $copies/a_20_b_3B__60_touch_20_pwned_60__26_.lot.tex "$odd" ||
    fail "wrong copy of '$odd'"
  [ "$(ls $copies | wc -l)" -eq 5 ] || fail "not five copies: $(ls $copies)"
  [ ! -e pwned ] || fail "a shell command in a file name was run"
  ls $copies/*.tmp >/dev/null 2>&1 && fail "temporary files left behind"
  ls ./*.morvik*.tex >/dev/null 2>&1 && fail "copies beside the document"
  if command -v latexmk >/dev/null 2>&1; then
    # the README's recipe: latexmk builds the named document, and -C
    # removes the copies and their folder, but no source
    printf '%s\n' "@default_files = ('doc.tex');" '$pdf_mode = 1;' \
      "\$pdflatex = 'max_print_line=10000 TEXINPUTS=$latexdir: pdflatex -shell-escape %O %S';" \
      "\$clean_ext .= ' llo _morvik-%R/*.tex';" "\$clean_full_ext .= ' _morvik-%R';" >latexmkrc
    rm -rf $copies
    latexmk </dev/null >latexmk.out 2>&1 || { tail -20 latexmk.out; fail "latexmk failed"; }
    is_conversion $copies/protocol.lot.tex protocol.lot || fail "latexmk made no copy"
    latexmk -C </dev/null >>latexmk.out 2>&1 || fail "latexmk -C failed"
    [ ! -e $copies ] || fail "latexmk -C left $copies: $(ls $copies)"
    [ -f protocol.lot ] && [ -f lot/protocol.lot ] || fail "latexmk -C removed a source"
    run -shell-escape; status=$?
    no_errors
  fi

  # A copy newer than its source is kept.
  document '\lotosinput{protocol.lot}'
  printf 'keptcopy\\\\\n' >$copies/protocol.lot.tex
  touch -t 202001010000 protocol.lot
  touch -t 202001010100 $copies/protocol.lot.tex
  run -shell-escape; status=$?
  no_errors
  grep -q keptcopy $copies/protocol.lot.tex || fail "an up-to-date copy was converted again"
  # A copy older than its source is made again.
  touch -t 202001010200 protocol.lot
  run -shell-escape; status=$?
  no_errors
  is_conversion $copies/protocol.lot.tex protocol.lot || fail "a stale copy was kept"
  # A failed conversion is an error and leaves no copy behind.
  document '\def\lotosmorvik{false}' '\lotosinput{protocol.lot}'
  touch -t 202001010100 $copies/protocol.lot.tex
  run -shell-escape; status=$?
  [ $status -ne 0 ] || fail "pdflatex succeeded although morvik failed"
  case $(error_text) in
    *"converting protocol.lot wrote no $copies/protocol.lot.tex"*) ;;
    *) fail "no error about the failed conversion" ;;
  esac
  [ ! -e $copies/protocol.lot.tex ] || fail "the stale copy is still there"
  ;;

no-shell-escape)
  mkdir $copies || exit 2
  "$morvik" <protocol.lot >$copies/protocol.lot.tex || exit 2
  "$morvik" -n <protocol.lot >$copies/protocol.lot+n.tex || exit 2
  document '\lotosinput{protocol.lot}' '\lotosinput[n]{protocol.lot}'
  for mode in -no-shell-escape -shell-restricted; do
    run $mode; status=$?
    no_errors
    grep -q 'runsystem' doc.log && fail "$mode: a command was run"
  done
  # A stale copy is set as it is, with a warning.
  printf 'stalecopy\\\\\n' >$copies/protocol.lot.tex
  touch -t 202001010200 protocol.lot
  touch -t 202001010100 $copies/protocol.lot.tex
  run -no-shell-escape; status=$?
  no_errors
  grep -q "$copies/protocol.lot.tex is older than protocol.lot" doc.log || fail "no warning about the stale copy"
  grep -q stalecopy $copies/protocol.lot.tex || fail "the stale copy was changed"
  ;;

no-copy)
  document '\lotosinput{protocol.lot}'
  run -no-shell-escape; status=$?
  [ $status -ne 0 ] || fail "pdflatex succeeded without a converted copy"
  text=$(error_text)
  echo "$text"
  for want in "no converted copy $copies/protocol.lot.tex of protocol.lot" \
              "mkdir -p '$copies' && morvik <'protocol.lot' >'$copies/protocol.lot.tex'" \
              '-shell-escape'; do
    case $text in *"$want"*) ;; *) fail "the error does not say: $want" ;; esac
  done
  # The command of the error, pasted into sh, makes the copies, for a name
  # with spaces and with line numbers too.
  cp protocol.lot 'my protocol.lot' || exit 2
  document '\lotosinput[n]{my protocol.lot}' '\lotosinput{protocol.lot}'
  mkdir -p bin && ln -sf "$morvik" bin/morvik || exit 2
  for copy in 1 2; do
    run -no-shell-escape; status=$?
    [ $status -ne 0 ] || fail "pdflatex succeeded without a converted copy"
    command=$(sed -n 's/^(morvik) *\(mkdir -p .*\)$/\1/p' doc.log | head -1)
    echo "pasting: $command"
    PATH=$PWD/bin:$PATH sh -c "$command" || fail "the command of the error failed: $command"
  done
  run -no-shell-escape; status=$?
  no_errors
  is_conversion "$copies/my_20_protocol.lot+n.tex" 'my protocol.lot' -n ||
    fail "the pasted command made no right copy of 'my protocol.lot'"
  ;;

quote)
  name="x'; touch pwned; '.lot"
  cp "$lot" "$name" || exit 2
  document "\\lotosinput{$name}"
  run -shell-escape; status=$?
  [ $status -ne 0 ] || fail "pdflatex accepted a name with a single quote"
  text=$(error_text)
  echo "$text"
  case $text in *'contains a single quote'*) ;; *) fail "no refusal of the quote" ;; esac
  [ ! -e pwned ] || fail "a shell command in a file name was run"
  grep -q 'runsystem' doc.log && fail "a command was run"
  ;;

*) echo "lotosinput.sh: unknown scenario $scenario" >&2; exit 2 ;;
esac
echo "passed: $scenario"
