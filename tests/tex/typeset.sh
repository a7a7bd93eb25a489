#!/bin/sh
# SPDX-License-Identifier: MIT
# Typesets one kind of document on one engine and checks its pages by the
# boxes of their words, and whatever else the kind expects.
#
#   typeset.sh DOCUMENT ENGINE MORVIK LATEXDIR WORKDIR FIXTURES EXAMPLE [CORPUS]
#
# DOCUMENT names a pair of files in pages/ beside this script: DOCUMENT.tex,
# the document, and DOCUMENT.expect, what it must give.  ENGINE is pdflatex,
# lualatex or xelatex.  A new page test is a new pair.
#
# In WORKDIR the runner first makes the fragments that the documents
# \lotosfile or \input, each without and with line numbers (morvik -n):
#   example.tex, example-n.tex   from EXAMPLE
#   faults.tex, faults-n.tex     from FIXTURES/faults.lot
#   excerpt.tex, excerpt-n.tex   from FIXTURES/excerpt.lot
# It copies DOCUMENT.tex there as doc.tex, with pages/regions.tex, which
# the documents \input for the macros that write the regions of the page
# that words may lie in to the log (MORVIK-REGION lines).  It compiles
# doc.tex until its log asks for no rerun (at most five times), and fails
# on a LaTeX error.  checkpage.awk then fails on two words of a page that
# overlap, a word off the paper or outside every region of its page, a line
# number too near its text, and on the words below.
#
# DOCUMENT.expect holds one expectation a line; a line that begins with #
# is a comment.
#
# When the test runs (else it skips, exit status 77, with a line that says
# why):
#   skip-unless-engine ENGINE...  ENGINE is one of these
#   skip-unless-file FILE [NAME]  kpsewhich finds FILE (NAME: what the
#                                 line calls it)
#   skip-unless-tool TOOL         TOOL is on the PATH
#   skip-unless-corpus            CORPUS holds .lot files; each is made
#                                 into cI.tex and cI-n.tex, and
#                                 corpus-listings.tex \lotosfile's them
#                                 all, for the document to \input
# How it is compiled:
#   fails                 once, and it must fail; nothing of the pages is
#                         checked, only the log
#   unchecked-pages       compiled, but its pages are not checked
# Words of the pages, each a word of its own (checkpage.awk):
#   word WORD [N]         WORD at least N times (1)
#   exactly WORD N        WORD exactly N times
#   absent WORD           WORD never
#   numbers FRAGMENT      the line numbers of FRAGMENT's source, 1 to its
#                         last line: each once more
# Text, log and fonts:
#   text STRING           the PDF's text (pdftotext) holds STRING
#   ligatures [all]       it holds each line of FIXTURES/ligatures.expect
#                         (the comment of faults.lot, read as its
#                         characters), but for those with a straight " on
#                         pdflatex, whose OT1 fonts have none; with all,
#                         every line
#   same-words-as DOC     pages/DOC.tex, compiled and checked the same way,
#                         has the same words at the same places
#   warning ERE           a warning of the package, its (morvik) lines
#                         joined to it, matches the extended regex ERE
#   error ERE             an error of the package, likewise
#   log-absent [-i] ERE   no line of the log matches ERE (-i: in any case)
#   aux ERE               a line of doc.aux matches ERE
#   font [-i] ERE         a font of the PDF (pdffonts) matches ERE
#   check NAME ARG...     the check function check_NAME below
# Exit status 0 when all hold, 1 when one does not, 2 on a bad expectation
# or an unknown DOCUMENT, 77 for a skip (the engine, pdftotext or
# kpsewhich missing, or a skip-unless- line).

set -u
set -f  # words of the expectations are split, never globbed
doc=$1 engine=$2 morvik=$3 latexdir=$4 work=$5 fixtures=$6 example=$7 corpus=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
pages=$here/pages
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir") fixtures=$(absolute "$fixtures")
example=$(absolute "$example")

skip() { echo "$*: skipped"; exit 77; }
bad() { echo "typeset.sh: $*" >&2; exit 2; }
[ -f "$pages/$doc.tex" ] && [ -f "$pages/$doc.expect" ] || bad "unknown document $doc"
need $engine pdftotext kpsewhich

# The expectations without comments and blank lines.
expectations=$(sed -e 's/^[[:space:]]*//' -e '/^#/d' -e '/^$/d' "$pages/$doc.expect")

# expect KEY...: the arguments of the expectation lines with one of KEY,
# one line each
expect() {
  printf '%s\n' "$expectations" | awk -v keys=" $* " 'index(keys, " " $1 " ") {
    sub(/^[^ \t]+[ \t]*/, ""); print }'
}
has() { printf '%s\n' "$expectations" | awk -v key="$1" '$1 == key { found = 1 } END { exit !found }'; }

known=" skip-unless-engine skip-unless-file skip-unless-tool skip-unless-corpus fails \
  unchecked-pages word exactly absent numbers text ligatures same-words-as warning error \
  log-absent aux font check "
printf '%s\n' "$expectations" | awk -v known="$known" '!index(known, " " $1 " ") {
  print "typeset.sh: unknown expectation in '"$doc"'.expect: " $0 >"/dev/stderr"; bad = 1 } END { exit bad }' ||
  exit 2

# The skips.
while read -r engines; do
  case " $engines " in *" $engine "*|"  ") ;; *)
    skip "$doc needs $(echo "$engines" | sed 's/  */ or /g')" ;;
  esac
done <<EOF
$(expect skip-unless-engine)
EOF
while read -r file name; do
  [ -n "$file" ] || continue
  kpsewhich "$file" >/dev/null || skip "${name:-$file} not found"
done <<EOF
$(expect skip-unless-file)
EOF
for tool in $(expect skip-unless-tool); do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not found"
done
if has skip-unless-corpus; then
  set +f
  [ -n "$corpus" ] && ls "$corpus"/*.lot >/dev/null 2>&1 || skip "no corpus in '$corpus'"
  set -f
  corpus=$(absolute "$corpus")
fi

rm -rf "$work" && mkdir -p "$work" || exit 2
cd "$work" || exit 2

# source_of FRAGMENT: the file the fragment is made from
source_of() {
  case $1 in
    example|example-n) echo "$example" ;;
    faults|faults-n) echo "$fixtures/faults.lot" ;;
    excerpt|excerpt-n) echo "$fixtures/excerpt.lot" ;;
    *) return 1 ;;
  esac
}
# convert NAME SOURCE: NAME.tex and NAME-n.tex from SOURCE
convert() {
  "$morvik" <"$2" >"$1.tex" && "$morvik" -n <"$2" >"$1-n.tex" || { echo "morvik failed on $2"; exit 1; }
}
for fragment in example faults excerpt; do convert $fragment "$(source_of $fragment)"; done
if has skip-unless-corpus; then
  i=0
  set +f
  for f in "$corpus"/*.lot; do
    i=$((i + 1))
    convert c$i "$f"
    echo "\\lotosfile{c$i.tex}\\lotosfile{c$i-n.tex}"
  done >corpus-listings.tex
  set -f
fi
cp "$pages/$doc.tex" doc.tex && cp "$pages/regions.tex" regions.tex || exit 2

# The words checkpage.awk requires: a word listed N times at least N
# times, as =WORD exactly as often as it is listed so, as !WORD never.
{
  expect word | while read -r w n; do
    i=0; while [ $i -lt "${n:-1}" ]; do printf '%s\n' "$w"; i=$((i + 1)); done
  done
  expect exactly | while read -r w n; do
    [ "$n" -gt 0 ] || printf '!%s\n' "$w"
    i=0; while [ $i -lt "$n" ]; do printf '=%s\n' "$w"; i=$((i + 1)); done
  done
  expect absent | sed 's/^/!/'
  for fragment in $(expect numbers); do
    src=$(source_of "$fragment") || bad "numbers of an unknown fragment: $fragment"
    awk 'END { for (i = 1; i <= NR; i++) print i }' "$src"
  done
} >required.txt

# compile NAME: typesets NAME.tex until no rerun is asked for, at most five
# times
compile() {
  compile_tex -runs 1-5 -settle -wide -halt-on-error -pdf "$1" || finish "$doc on $engine"
  echo "$engine: $1.tex in $runs runs"
}

# check NAME: the words of NAME.pdf
check() {
  grep '^MORVIK-REGION' "$1.log" | sed 's/^MORVIK-REGION/region/' >"$1.regions"
  pdftotext -bbox "$1.pdf" "$1.html" || exit 1
  awk -v mode=words -f "$here/checkpage.awk" "$1.html" | LC_ALL=C sort -k1,1n -k3,3n -k2,2n >"$1.words"
  awk -f "$here/checkpage.awk" "$1.regions" "$1.html" "$1.words" required.txt || {
    echo "(pages: $work/$1.pdf)"; failed=1; }
}

# messages KIND: the package's messages of KIND (Warning or Error) in
# doc.log, one a line, with their (morvik) lines joined to them
messages() {
  awk -v kind="$1" '
    $0 ~ "^(! )?Package morvik " kind { if (t != "") print t; t = $0; next }
    /^\(morvik\)/ && t != "" { sub(/^\(morvik\) */, ""); t = t " " $0; next }
    { if (t != "") print t; t = "" }
    END { if (t != "") print t }' doc.log
}
# made FILE COMMAND...: FILE from COMMAND, once; status 1 when it fails
made() {
  f=$1; shift
  [ -e "$f" ] || "$@" >"$f" || { rm -f "$f"; return 1; }
}
# the text a reader copies (the real pdftotext, not lib.sh's view of the page)
pdftext() { command pdftotext -enc UTF-8 doc.pdf - ; }
# pattern [-i ]ERE: sets opts to grep's options for ERE (-i: in any case)
# and re to ERE
pattern() {
  case $1 in
    "-i "*) opts=-Ei re=${1#-i } ;;
    *) opts=-E re=$1 ;;
  esac
}

# words LIST: the lines of doc.words whose text is one of LIST
words() { awk -v list=" $* " '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) } index(list, " " t " ")' doc.words; }

# The named checks.  Each reports what it finds wrong and returns 1.

# caption-above CAPTION [IGNORE...]: the caption is on the page of the
# first two lines of its listing, above them: the first two numbers after
# its last CAPTION on that page (but for the words IGNORE) are 1 and 2
check_caption_above() {
  c=$1; shift
  b=$(awk -v w="$c" -v ignore=" $* " '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) }
    t == w { at = NR; p = $1; n = 0; s = "" }
    at && NR > at && $1 == p && t ~ /^[0-9]+$/ && !index(ignore, " " t " ") && n++ < 2 { s = s " " t }
    END { print s }' doc.words)
  [ "$b" = " 1 2" ] || { echo "the first numbers after $c on its page are not 1 and 2:$b"; return 1; }
}
# listed-page ENTRY CAPTION: the line of \listoflotos that begins with
# ENTRY ends in the page of the last CAPTION
check_listed_page() {
  cpage=$(words "$2" | tail -1 | cut -d' ' -f1)
  listed=$(awk -v w="$1" '{ t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t) }
    t == w && !p { p = $1; y = $3 } p && $1 == p && $3 == y { last = t } END { print last }' doc.words)
  [ -n "$cpage" ] && [ "$listed" = "$cpage" ] ||
    { echo "\\listoflotos gives page '$listed' for $2, on page '$cpage'"; return 1; }
}
# later-page WORD BEFORE: the last WORD is on a later page than the last
# BEFORE (a listing breaks across pages: its last line number after its
# caption)
check_later_page() {
  last=$(words "$1" | tail -1 | cut -d' ' -f1)
  [ "${last:-0}" -gt "$(words "$2" | tail -1 | cut -d' ' -f1)" ] ||
    { echo "'$1' is not on a page after '$2': the listing does not break across pages"; return 1; }
}
# numbers-left LAST WORD GAP: numbers on the left: 1 to LAST each once
# left of the first WORD (the text) and inside the first region (not in
# the margin, where they would print over what stands left of the
# listing), none nearer to the text than GAP bp
check_numbers_left() {
  left=$(awk 'NR == 1 { print $3; exit }' doc.regions)
  text=$(words "$2" | awk 'NR == 1 { print $2 }')
  words $(seq 1 "$1") | awk -v left="$left" -v text="$text" -v want="$1" -v gap="$3" '
    $2 >= left * 72 / 72.27 - .5 && $4 < text { l++; if (text - $4 < gap) near++ }
    END { if (l != want || near) { printf "%d numbers left of the text within the listing, %d too near it\n", l, near; exit 1 } }'
}
# smaller WORD RATIO: WORD is set in two sizes, the smaller under RATIO
# times the larger (font= has made a listing smaller)
check_smaller() {
  words "$1" | awk -v w="$1" -v r="$2" '{ h = $5 - $3; if (NR == 1 || h < min) min = h; if (h > max) max = h }
    END { if (!(min < r * max)) { printf "no %s smaller than %s times the largest: font= has not made a listing smaller\n", w, r; exit 1 } }'
}
# float-top WORD: nothing on the page of WORD is above it (the float is at
# the top of its page)
check_float_top() {
  fp=$(words "$1" | cut -d' ' -f1,3)
  [ -n "$fp" ] || { echo "no $1 on the pages"; return 1; }
  awk -v p="${fp% *}" -v y="${fp#* }" '$1 == p && $3 < y - 1 { print "above the float:", $0; bad = 1 } END { exit bad }' doc.words
}

# ligatures [all]
expect_ligatures() {
  made doc.txt pdftext || exit 1
  if [ "$1" != all ] && [ $engine = pdflatex ]; then
    grep -v '"' "$fixtures/ligatures.expect"  # OT1 has no straight "
  else
    cat "$fixtures/ligatures.expect"
  fi >expect.txt
  missing=0
  while IFS= read -r line; do
    grep -qF -- "$line" doc.txt || { echo "not in the PDF: $line"; missing=1; }
  done <expect.txt
  if [ $missing -eq 0 ]; then
    echo "$(wc -l <expect.txt) character sequences read as themselves"
  else
    echo "(text of the PDF: $work/doc.txt)"; return 1
  fi
}
# same-words-as DOC
expect_same_words_as() {
  cp "$pages/$1.tex" reference.tex || exit 2
  compile reference
  check reference
  if ! cmp -s doc.words reference.words; then
    echo "the listings differ from those of $1.tex:"
    diff reference.words doc.words | head -20
    return 1
  fi
  echo "$(wc -l <doc.words) words at the same places as in $1.tex"
}
# warning ERE, error ERE
expect_message() {
  kind=$1 re=$2
  if [ ! -e "$kind.txt" ]; then messages "$kind" >"$kind.txt"; cat "$kind.txt"; fi
  grep -Eq -- "$re" "$kind.txt" || { echo "no $kind of the package matches: $re"; return 1; }
}
# log-absent [-i] ERE
expect_log_absent() {
  pattern "$1"
  ! grep $opts -q -- "$re" doc.log ||
    { echo "in the log, where it must not be:"; grep $opts -- "$re" doc.log | head -10; return 1; }
}

# run KEY ARGS: one expectation of the text, log or fonts
run() {
  case $1 in
    text) made doc.txt pdftext || exit 1
          grep -qF -- "$2" doc.txt || { echo "not in the text of the PDF: $2"; return 1; } ;;
    ligatures) expect_ligatures "$2" ;;
    same-words-as) expect_same_words_as "$2" ;;
    warning) expect_message Warning "$2" ;;
    error) expect_message Error "$2" ;;
    log-absent) expect_log_absent "$2" ;;
    aux) grep -Eq -- "$2" doc.aux || { echo "no line of doc.aux matches: $2"; return 1; } ;;
    font) made fonts.txt pdffonts doc.pdf || exit 1
          pattern "$2"
          grep $opts -q -- "$re" fonts.txt || { echo "no font of the PDF matches: $re"; return 1; } ;;
    check) set -- $2
           name=$(echo "$1" | tr - _); shift
           "check_$name" "$@" ;;
  esac
}

for name in $(expect check | awk '{ print $1 }'); do
  command -v "check_$(echo "$name" | tr - _)" >/dev/null || bad "unknown check in $doc.expect: $name"
done

failed=0
checks=all  # fail (lib.sh) goes on after a failed check
if has fails; then
  # once, its status the check
  compile_tex -runs 1 -errors none -wide -halt-on-error doc
  [ "$status" -ne 0 ] || { echo "$doc.tex compiled, but must fail"; exit 1; }
else
  compile doc
  has unchecked-pages || check doc
fi
while read -r key rest <&3; do
  case $key in
    text|ligatures|same-words-as|warning|error|log-absent|aux|font|check)
      run "$key" "$rest" || failed=1 ;;
  esac
done 3<<EOF
$expectations
EOF
finish "$doc on $engine"
