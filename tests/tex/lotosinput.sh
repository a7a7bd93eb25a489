#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks \lotosinput, which converts LOTOS text while the document compiles
# and keeps the copies in _morvik-doc/, each with its record (the format:
# the comment on the shell code in latex/morvik-shell.code.tex).
#
#   lotosinput.sh SCENARIO ENGINE MORVIK LATEXDIR WORKDIR LOT
#   lotosinput.sh --cases   prints SCENARIO.ENGINE for each test, for CMake
#
# Scenarios:
#   cache     one document with many sources, with -shell-escape: the
#             copies are morvik's output, sources named with every kind of
#             shell and TeX character run nothing and change nothing
#             outside the folder; the next run calls no shell.  A "clone"
#             (a copy of the folder, every file of one time) builds the
#             same pages without shell escape and with it but without
#             morvik, with no warning and the copies unchanged; a source
#             changed with an older time is converted again; convert=never
#             calls no shell and makes a stale or missing copy an error
#   failed    a conversion that fails keeps the copy there was and puts
#             morvik's message in the log; a morvik that is not found is
#             reported as such (status 127)
#   script    without shell escape and without copies, the error names
#             _morvik-doc.sh, which makes them (at TeX's default log width)
#   links     a symbolic link in the folder, or a folder that is one, is
#             never written through
#   jobname   a job name with a space, and one with a folder in it
#   quote     names with a single or a double quote are refused
# Exit status 77: ENGINE is missing.

set -u
. "$(dirname "$0")/lib.sh"
# The copies and their records, and the failed conversions and planted
# links, on every engine; the rest on pdflatex.
if [ "${1:-}" = --cases ]; then
  for scenario in cache failed links; do
    for engine in pdflatex lualatex xelatex; do echo $scenario.$engine; done
  done
  for scenario in script jobname quote; do echo $scenario.pdflatex; done
  exit 0
fi
scenario=$1 engine=$2 morvik=$3 latexdir=$4 work=$5 lot=$6
# the script changes directory: make the paths absolute
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") lot=$(absolute "$lot")

need "$engine"


rm -rf "$work" && mkdir -p "$work/paper" "$work/outside" || exit 2
cd "$work/paper" || exit 2
echo victim >../outside/victim
# morvik on the PATH, as an author has it; the package's default command
mkdir ../bin && ln -s "$morvik" ../bin/morvik || exit 2
withmorvik=$work/bin:$PATH
copies=_morvik-doc

# document [PACKAGE_OPTIONS] BODY... : writes doc.tex that sets each BODY line
document() {
  options=$1; shift
  {
    printf '%s\n' '\documentclass{article}' "\\usepackage[$options]{morvik}" \
      '\begin{document}' "$@" '\end{document}'
  } >doc.tex
}

# run PATH [OPTION...]: compiles doc.tex with morvik found on PATH or not
# (the log at TeX's default width of 79)
run() {
  path=$1; shift
  rm -f doc.pdf
  PATH=$path TEXINPUTS="$latexdir:" \
    "$engine" "$@" -interaction=nonstopmode doc.tex </dev/null >tex.out 2>&1
  status=$?
}

# no_errors: the last run succeeded with a clean log
no_errors() {
  if [ $status -ne 0 ] || grep -q '^!' doc.log; then
    grep -A8 '^!' doc.log | head -30
    fail "$engine reported errors (status $status)"
  fi
}
# no_warnings: nor did the package warn about a copy (the widths of
# listings may ask for another run, and what the definitions of the
# source say of its structure is no warning about a copy)
no_warnings() {
  ! grep 'Package morvik Warning' doc.log | grep -v 'widths of listings' | grep -v 'Warning: [^ ]*\(, line [0-9]*:\|: lines=\)' ||
    fail "a warning: $*"
}
# shell_calls: how many commands the last run gave the shell
# shell_calls: the conversions the log shows (not the first look at the
# folder, which begins IFS=)
shell_calls() { grep '^(["]*|\|runsystem(' doc.log | grep -c -v '^(["]*|\(\[ -h \|IFS=\)'; }
# log_text: the log with the continuation lines of messages joined
log_text() { sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' '; }
in_log() { case $(log_text) in *"$1"*) ;; *) fail "the log does not say: $1" ;; esac; }

# is_conversion COPY SOURCE [-n]: COPY holds what morvik writes for SOURCE
is_conversion() { "$morvik" $(copy_options) ${3:-} <"$2" | cmp -s - "$1"; }
# snapshot: every file outside the copy folder, with its contents
snapshot() { (cd .. && find . -path ./paper/$copies -prune -o -path ./paper/doc.\* -prune -o \
  -path ./paper/tex.out -prune -o -path ./paper/$copies.sh -prune -o -type f -print |
  LC_ALL=C sort | while read -r f; do printf '%s ' "$f"; cksum <"$f"; done); }

case $scenario in
cache)
  cp "$lot" protocol.lot && mkdir lot && cp "$lot" lot/protocol.lot || exit 2
  printf '(* another source *)\n' >lot_protocol.lot
  body='\lotosinput{protocol.lot} \lotosinput[n]{protocol.lot}
\lotosinput[numbers, lines=2-3]{lot/protocol.lot} \lotosinput{lot_protocol.lot}'
  # sources named with each kind of character, written in the document
  # with TeX's own special characters as plain ones
  while read -r name; do
    cp "$lot" "./$name" || exit 2
    body="$body
\\begingroup \\catcode\`\\%=12 \\catcode\`\\#=12 \\catcode\`\\~=12 \\catcode\`\\!=0 \\catcode\`\\\\=12 !lotosinput{$name}!endgroup"
  done <<'NAMES'
a b.lot
x;touch p1;.lot
$(touch p2).lot
`touch p3`.lot
x&touch p4&.lot
x|touch p5.lot
-n.lot
--version.lot
été ü.lot
a%b.lot
a#b.lot
a~b.lot
a\b.lot
NAMES
  document '' "$body"
  before=$(snapshot)
  run "$withmorvik" -shell-escape; no_errors; no_warnings "first conversion"
  [ "$(snapshot)" = "$before" ] || fail "a file outside $copies changed: $(ls ..)"
  ls p[0-9] >/dev/null 2>&1 && fail "a command in a file name was run"
  is_conversion $copies/protocol.lot.tex protocol.lot || fail "wrong protocol.lot.tex"
  is_conversion $copies/protocol.lot+n.tex protocol.lot -n || fail "wrong protocol.lot+n.tex"
  is_conversion $copies/lot_2F_protocol.lot+n.tex lot/protocol.lot -n || fail "wrong copy of lot/protocol.lot"
  is_conversion $copies/lot_5F_protocol.lot.tex lot_protocol.lot || fail "wrong copy of lot_protocol.lot"
  is_conversion $copies/a_5C_b.lot.tex 'a\b.lot' || fail 'wrong copy of a\b.lot'
  is_conversion $copies/-n.lot.tex -n.lot || fail "wrong copy of -n.lot"
  [ "$(ls $copies/*.tex | wc -l)" -eq 17 ] || fail "not 17 copies: $(ls $copies)"
  [ "$(ls $copies/*.rec | wc -l)" -eq 17 ] || fail "not 17 records"
  [ "$(ls $copies/*.def | wc -l)" -eq 17 ] || fail "not 17 files of definitions"
  [ -z "$(ls -A $copies | grep -v '\.\(tex\|rec\|def\)$')" ] || fail "files left in $copies: $(ls -A $copies)"
  grep -qx "md5=$(md5sum <protocol.lot | cut -c1-32 | tr a-f A-F) options=-n,definitions,links,columns,comments,source-text $("$morvik" --version)" \
    $copies/protocol.lot+n.rec || fail "wrong record: $(cat $copies/protocol.lot+n.rec)"
  run "$withmorvik" -shell-escape; no_errors
  [ "$(shell_calls)" -eq 0 ] || fail "up-to-date copies were converted again"
  pdftotext doc.pdf first.txt

  # A fresh clone: every file of the same time, without morvik.
  (cd .. && mkdir clone && cp -R paper clone/paper && find clone -exec touch -t 202001010000 {} +) || exit 2
  cd ../clone/paper || exit 2
  sums=$(cksum $copies/*)
  for mode in -no-shell-escape -shell-escape; do
    run "$PATH" $mode; no_errors; no_warnings "clone, $mode"
    [ "$(shell_calls)" -eq 0 ] || fail "clone, $mode: the shell was called"
    pdftotext doc.pdf clone.txt && cmp -s clone.txt ../../paper/first.txt || fail "clone, $mode: other pages"
  done
  [ "$(cksum $copies/*)" = "$sums" ] || fail "the clone's copies changed"
  document convert=never "$body"
  run "$PATH" -shell-escape; no_errors; no_warnings "convert=never"

  # A changed source with an older time: converted again where the shell
  # escape allows; convert=never makes it an error, and a missing copy too.
  printf '(* changed *)\n' >>protocol.lot && touch -t 201001010000 protocol.lot
  run "$PATH" -shell-escape
  [ $status -ne 0 ] || fail "convert=never set a stale copy without an error"
  [ "$(shell_calls)" -eq 0 ] || fail "convert=never called the shell"
  in_log "$copies/protocol.lot.tex is not the conversion of protocol.lot as it is now"
  in_log "convert=never forbids"
  rm $copies/a_20_b.lot.tex
  run "$PATH" -shell-escape
  in_log "no converted copy $copies/a_20_b.lot.tex of a b.lot (convert=never)"
  in_log "3 listings have no up-to-date converted copy"
  document '' "$body"
  run "$withmorvik" -shell-escape; no_errors; no_warnings "conversion of the changed source"
  is_conversion $copies/protocol.lot.tex protocol.lot || fail "a changed source was not converted again"
  is_conversion $copies/a_20_b.lot.tex 'a b.lot' || fail "a missing copy was not made"
  [ "$(shell_calls)" -eq 3 ] || fail "not three conversions but $(shell_calls)"
  ;;

failed)
  cp "$lot" protocol.lot
  document '' '\lotosinput{protocol.lot}'
  run "$withmorvik" -shell-escape; no_errors
  cp $copies/protocol.lot.tex before.tex
  # a token of 20,000 bytes: morvik fails with status 2
  { cat "$lot"; head -c 20000 /dev/zero | tr '\0' x; echo; } >protocol.lot
  run "$withmorvik" -shell-escape
  [ $status -ne 0 ] || fail "$engine succeeded although morvik failed"
  in_log "converting protocol.lot into $copies/protocol.lot.tex failed (status 2)"
  in_log "input buffer overflow, can't enlarge buffer because scanner uses REJECT"
  grep -q 'installed' doc.log && fail "a failed conversion is reported as a missing morvik"
  cmp -s before.tex $copies/protocol.lot.tex || fail "the previous copy was not kept"
  [ -z "$(ls -A $copies | grep -v '\.\(tex\|rec\|def\)$')" ] || fail "files left in $copies: $(ls -A $copies)"
  # no morvik on the PATH
  cp "$lot" protocol.lot && printf '(* new *)\n' >>protocol.lot
  run "$PATH" -shell-escape
  [ $status -ne 0 ] || fail "$engine succeeded without morvik"
  in_log "failed (status 127): morvik was not found. Check that morvik is installed"
  cmp -s before.tex $copies/protocol.lot.tex || fail "the previous copy was not kept"
  ;;

script)
  cp "$lot" protocol.lot && cp "$lot" 'my long protocol name.lot' || exit 2
  document '' '\lotosinput[n]{my long protocol name.lot}' '\lotosinput{protocol.lot}'
  for mode in -no-shell-escape -shell-restricted; do
    run "$withmorvik" $mode
    [ $status -ne 0 ] || fail "$mode: compiled without converted copies"
    [ "$(shell_calls)" -eq 0 ] || fail "$mode: the shell was called"
    in_log "no converted copy $copies/my_20_long_20_protocol_20_name.lot+n.tex of my long protocol name.lot"
    in_log "2 listings have no up-to-date converted copy in $copies"
    sed 's/^(morvik) *//' doc.log | grep -qx "sh '$copies.sh'" || fail "$mode: the script is not named on a line of its own"
  done
  [ ! -e $copies ] || fail "the folder was made without shell escape"
  PATH=$withmorvik sh $copies.sh >sh.out || { cat sh.out; fail "the script failed"; }
  run "$PATH" -no-shell-escape; no_errors; no_warnings "after the script"
  is_conversion "$copies/my_20_long_20_protocol_20_name.lot+n.tex" 'my long protocol name.lot' -n ||
    fail "the script made no right copy"
  ;;

links)
  cp "$lot" protocol.lot
  document '' '\lotosinput{protocol.lot}' '\lotosinput[n]{protocol.lot}'
  mkdir $copies
  # a copy, a record and the temporary name of older versions, each a link
  ln -s ../../outside/victim $copies/protocol.lot.tex
  ln -s ../../outside/victim $copies/protocol.lot+n.rec
  ln -s ../../outside/victim $copies/protocol.lot.tex.tmp
  before=$(cd .. && cksum outside/*)
  run "$withmorvik" -shell-escape
  [ $status -ne 0 ] || fail "a link in $copies was accepted"
  in_log "$copies/protocol.lot.tex is a symbolic link or not a file: it is left alone"
  in_log "$copies/protocol.lot+n.rec is a symbolic link or not a file"
  [ "$(cd .. && cksum outside/*)" = "$before" ] || fail "written through a link"
  # the script of commands, which TeX itself writes, a link
  rm -r $copies $copies.sh && ln -s ../outside/victim $copies.sh
  run "$withmorvik" -shell-escape
  [ $status -ne 0 ] || fail "a linked $copies.sh was accepted"
  in_log "$copies.sh is a symbolic link or not a file: it is left alone"
  [ "$(cd .. && cksum outside/*)" = "$before" ] || fail "written through the linked $copies.sh"
  rm $copies.sh
  # the folder itself a link
  ln -s ../outside $copies
  for mode in -shell-escape -no-shell-escape; do
    run "$withmorvik" $mode
    [ $status -ne 0 ] || fail "$mode: compiled without copies"
    [ "$(cd .. && ls outside)" = victim ] && [ "$(cd .. && cksum outside/*)" = "$before" ] ||
      fail "$mode: written through the linked folder: $(cd .. && ls outside)"
    [ $mode = -no-shell-escape ] ||
      in_log "$copies is a symbolic link or not a folder: nothing is written there"
  done
  ;;

jobname)
  cp "$lot" protocol.lot
  document '' '\lotosinput{protocol.lot}'
  cp doc.tex 'my paper.tex'
  PATH=$withmorvik TEXINPUTS="$latexdir:" "$engine" -shell-escape -interaction=nonstopmode \
    'my paper.tex' </dev/null >tex.out 2>&1 || { grep -A5 '^!' 'my paper.log'; fail "my paper.tex failed"; }
  is_conversion '_morvik-my paper/protocol.lot.tex' protocol.lot || fail "no copy for 'my paper': $(ls)"
  mkdir ../outside/j
  PATH=$withmorvik TEXINPUTS="$latexdir:" openout_any=a "$engine" -shell-escape -interaction=nonstopmode \
    -jobname=../outside/j/doc doc.tex </dev/null >tex.out 2>&1 || { cat tex.out; fail "-jobname failed"; }
  [ -z "$(ls ../outside/j | grep morvik)" ] || fail "copies outside the document's folder"
  is_conversion $copies/protocol.lot.tex protocol.lot || fail "-jobname=../outside/j/doc: no copy in $copies"
  # a source that TeX finds only through TEXINPUTS, in a folder of its own
  mkdir ../sources && cp "$lot" ../sources/far.lot || exit 2
  document '' '\lotosinput{far.lot}'
  PATH=$withmorvik TEXINPUTS="$latexdir:../sources:" "$engine" -shell-escape -interaction=nonstopmode doc.tex \
    </dev/null >tex.out 2>&1 || { grep -A5 '^!' doc.log; fail "a source found through TEXINPUTS failed"; }
  is_conversion $copies/far.lot.tex ../sources/far.lot || fail "no copy of the source found through TEXINPUTS"
  ;;

quote)
  for name in "x'; touch pwned; '.lot" 'x"y.lot'; do
    cp "$lot" "$name" || exit 2
    document '' "\\lotosinput{$name}"
    run "$withmorvik" -shell-escape
    [ $status -ne 0 ] || fail "$engine accepted the name $name"
    in_log "which cannot be passed to the shell safely"
    [ "$(shell_calls)" -eq 0 ] || fail "a command was run for $name"
  done
  [ ! -e pwned ] || fail "a shell command in a file name was run"
  ;;

*) echo "lotosinput.sh: unknown scenario $scenario" >&2; exit 2 ;;
esac
echo "passed: $scenario on $engine"
