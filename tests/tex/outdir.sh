#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the conversions under an output directory, among files planted
# beside the document and in it, and copies that are symbolic links.
#
#   outdir.sh ENGINE MORVIK LATEXDIR WORKDIR
#
# A document with \lotosinput, lotoscode and \lotosinline, compiled with
# -shell-escape -output-directory=out, beside a planted ./_morvik-doc.sh
# (which would make SHRAN) and ./_morvik-doc.in:
# - with the package option outputdir=out, and with TEXMF_OUTPUT_DIRECTORY
#   (which newer TeX Live sets), the three are converted into
#   out/_morvik-doc/ and set, and the planted script never runs;
# - told neither, the compilation stops with an error that names outputdir,
#   and nothing runs;
# - with out/_morvik-doc.sh and out/_morvik-doc.in links to files of the
#   author's, an error names the link and the files keep their bytes.
# A copy that is a link to a file outside, with a record that matches, is
# never read, with shell escape on every engine and without it on
# lualatex (which can see links): an error names it, and neither the
# file's text nor its command reaches the page.
# Exit status 77: ENGINE or pdftotext is missing.
set -u
engine=$1 morvik=$2 latexdir=$3 work=$4
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
need "$engine" pdftotext
fresh_work
withmorvik=$work/bin:$PATH

# folder NAME [PACKAGE_OPTIONS]: a fresh folder NAME with the document,
# its source, the planted script and text, and the author's two files
folder() {
  mkdir "$work/$1" && cd "$work/$1" || exit 2
  printf 'process Filed [g] : noexit := g; stop endproc\n' >protocol.lot
  printf '%s\n' '\documentclass{article}' "\\usepackage[${2:-}]{morvik}" '\begin{document}' \
    '\lotosinput{protocol.lot}' 'Inline \lotosinline|hide h in Pieced[h]|.' \
    '\begin{lotoscode}' 'process Typed [g] : exit := exit endproc' '\end{lotoscode}' \
    '\end{document}' >doc.tex
  printf '%s\n' 'touch SHRAN' 'echo +status=0' >_morvik-doc.sh
  printf '%s\n' 'process Planted := stop endproc' >_morvik-doc.in
  printf 'precious\n' >precious.tex && printf 'precious too\n' >precious2.tex
  mkdir out
}
# run [OPTION...]: compiles doc.tex into out/ with shell escape
run() {
  PATH=$withmorvik TEXINPUTS="$latexdir:" \
    "$engine" -shell-escape -interaction=nonstopmode -output-directory=out "$@" doc.tex \
    </dev/null >tex.out 2>&1
  status=$?
}
errors() { grep -A3 '^!' out/doc.log | head -20; }
in_log() { sed 's/^(morvik) *//' out/doc.log | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$1" || fail "$engine: the log does not say: $1"; }
untouched() {
  [ ! -e SHRAN ] || fail "$engine: the planted script ran ($1)"
  [ "$(cat precious.tex)" = precious ] && [ "$(cat precious2.tex)" = 'precious too' ] ||
    fail "$engine: an author's file was written through a link ($1)"
}
converted() {
  [ $status -eq 0 ] && ! grep -q '^!' out/doc.log || { errors; fail "$engine: errors ($1)"; }
  text=$(pdftotext out/doc.pdf - | tr -s ' \n' '  ')
  for word in Filed Pieced Typed; do
    case $text in *"$word"*) ;; *) fail "$engine: $word is not set ($1): $text" ;; esac
  done
  [ -f out/_morvik-doc/protocol.lot.tex ] || fail "$engine: no copy in out/_morvik-doc ($1)"
}

folder option outputdir=out
run; run; untouched "outputdir"; converted "outputdir"
folder environment
export TEXMF_OUTPUT_DIRECTORY=out
run; run
unset TEXMF_OUTPUT_DIRECTORY
untouched "TEXMF_OUTPUT_DIRECTORY"; converted "TEXMF_OUTPUT_DIRECTORY"
folder unknown
run
[ $status -ne 0 ] || fail "$engine: an output directory that the shell cannot find passed"
in_log "Name it in the package option outputdir"
untouched "an unknown output directory"
[ ! -e out/_morvik-doc ] && [ ! -e _morvik-doc ] || fail "$engine: converted into an unknown folder"
folder links outputdir=out
ln -s ../precious.tex out/_morvik-doc.sh && ln -s ../precious2.tex out/_morvik-doc.in
run
[ $status -ne 0 ] || fail "$engine: planted links in out/ passed"
in_log "out/_morvik-doc.sh is a symbolic link or not a file: it is left alone"
in_log "out/_morvik-doc.in is a symbolic link or not a file: it is left alone"
untouched "links in out/"

# A copy that is a link, with a matching record.
mkdir "$work/linked" "$work/outside" && cd "$work/linked" || exit 2
printf 'process Filed := stop endproc\n' >a.lot
printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
  '\lotosinput{a.lot}' '\end{document}' >doc.tex
PATH=$withmorvik TEXINPUTS="$latexdir:" "$engine" -shell-escape -interaction=nonstopmode doc.tex \
  </dev/null >tex.out 2>&1 || fail "$engine: the copy was not made"
printf '%s\n' 'Secretword \immediate\write18{touch SECRETRAN}' >../outside/secret.txt
rm _morvik-doc/a.lot.tex && ln -s ../../outside/secret.txt _morvik-doc/a.lot.tex
modes=-shell-escape
[ "$engine" = lualatex ] && modes="$modes -no-shell-escape"
for mode in $modes; do
  rm -f doc.pdf
  PATH=$withmorvik TEXINPUTS="$latexdir:" "$engine" $mode -interaction=nonstopmode doc.tex \
    </dev/null >tex.out 2>&1 && fail "$engine $mode: a copy that is a link passed"
  sed 's/^(morvik) *//' doc.log | tr '\n' ' ' | tr -s ' ' |
    grep -qF '_morvik-doc/a.lot.tex is a symbolic link or not a plain file: it is not read' ||
    fail "$engine $mode: no error names the linked copy: $(grep -A3 '^!' doc.log | head)"
  [ ! -e SECRETRAN ] || fail "$engine $mode: the command in the linked file ran"
  [ ! -f doc.pdf ] || ! pdftotext doc.pdf - | grep -q Secretword || fail "$engine $mode: the linked file was set"
done
echo "passed: output directory and links on $engine"
