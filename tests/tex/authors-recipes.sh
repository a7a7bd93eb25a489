#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the shipped recipes, examples/Makefile and examples/latexmkrc, as an
# author would: a document with \listoftables and \listoffigures (LaTeX
# writes paper.lot), a LOTOS source that shares its name (lotos/paper.lot),
# and a second document in the same folder built at the same time by
# make -j.  No recipe may change paper.tex, nor remove a source.
#
#   authors-recipes.sh MORVIK LATEXDIR EXAMPLES WORKDIR LOT
# Exit status 77: pdflatex, make or latexmk is missing.

set -u
morvik=$1 latexdir=$2 examples=$3 work=$4 lot=$5
. "$(dirname "$0")/lib.sh"
morvik=$(absolute "$morvik") latexdir=$(absolute "$latexdir")
examples=$(absolute "$examples") lot=$(absolute "$lot")
need pdflatex make latexmk


rm -rf "$work" && mkdir -p "$work/bin" "$work/doc/lotos" || exit 2
ln -s "$morvik" "$work/bin/morvik" || exit 2
PATH=$work/bin:$PATH TEXINPUTS=$latexdir: max_print_line=10000
export PATH TEXINPUTS max_print_line
cd "$work/doc" || exit 2
cp "$lot" lotos/paper.lot && cp "$lot" lotos/protocol.lot || exit 2

# paper.tex: the fragments of make, or (BODY) \lotosinput for latexmk
paper() {
  printf '%s\n' '\documentclass{article}' '\usepackage{morvik}' '\begin{document}' \
    '\listoftables \listoffigures' \
    '\begin{table}[h]\caption{A table}\end{table}' '\begin{figure}[h]\caption{A figure}\end{figure}' \
    "$@" '\end{document}' >paper.tex
  cp paper.tex ../paper.tex.orig
}
# sources: every source, with its sum
sources() { cksum paper.tex lotos/*.lot; }

paper '\lotosfile{lotos/paper.tex}' '\lotosfile{lotos/paper-n.tex}' '\lotosfile[lines={process Guards}]{lotos/protocol-n.tex}'
sed 's/paper/protocol/g' paper.tex >slides.tex
before=$(sources)
for round in 1 2; do
  make -j4 -f "$examples/Makefile" DOCUMENTS='paper slides' </dev/null >make.out 2>&1 ||
    { tail -20 make.out; fail "make, round $round"; }
  cmp -s paper.tex ../paper.tex.orig || fail "make, round $round: paper.tex changed"
  [ -f paper.lot ] || fail "LaTeX wrote no list of tables"
  touch paper.lot
done
"$morvik" -n --links <lotos/paper.lot | cmp -s - lotos/paper-n.tex || fail "make: wrong lotos/paper-n.tex"
for def in lotos/paper.def lotos/paper-n.def lotos/protocol-n.def; do
  grep -q '^\\morvikdefinition{process}{Guards}' $def || fail "make: no definitions in $def"
done
grep -q 'morvik Error' paper.log && fail "make: lines= by name failed: $(grep -A2 'morvik Error' paper.log)"
[ -f slides.pdf ] && [ -f paper.pdf ] || fail "make -j built not both documents"
make -f "$examples/Makefile" DOCUMENTS='paper slides' clean >>make.out 2>&1 || fail "make clean"
[ "$(sources)" = "$before" ] || fail "make clean changed a source"
[ ! -e lotos/paper.tex ] && [ ! -e lotos/paper.def ] || fail "make clean left lotos/paper.tex or .def"

rm -f slides.tex paper.*
paper '\lotosinput{lotos/paper.lot}' '\lotosinput[n]{lotos/protocol.lot}' '\lotosfile[lines={process Guards}]{lotos/paper-n.tex}'
before=$(sources)
cp "$examples/latexmkrc" latexmkrc || exit 2
for round in 1 2; do
  latexmk </dev/null >latexmk.out 2>&1 || { tail -20 latexmk.out; fail "latexmk, round $round"; }
  cmp -s paper.tex ../paper.tex.orig || fail "latexmk, round $round: paper.tex changed"
  touch paper.lot
done
"$morvik" $(copy_options) <lotos/paper.lot | cmp -s - _morvik-paper/lotos_2F_paper.lot.tex || fail "latexmk: no copy"
"$morvik" -n --links <lotos/paper.lot | cmp -s - lotos/paper-n.tex || fail "latexmk: wrong lotos/paper-n.tex"
grep -q '^\\morvikdefinition{process}{Guards}' lotos/paper-n.def || fail "latexmk: no definitions in lotos/paper-n.def"
grep -q 'morvik Error' paper.log && fail "latexmk: lines= by name failed: $(grep -A2 'morvik Error' paper.log)"
latexmk -c </dev/null >>latexmk.out 2>&1 || fail "latexmk -c"
[ -f _morvik-paper/lotos_2F_paper.lot.tex ] && [ -f _morvik-paper/lotos_2F_paper.lot.rec ] ||
  fail "latexmk -c removed the converted copies, which a build without morvik needs"
latexmk -C </dev/null >>latexmk.out 2>&1 || fail "latexmk -C"
[ ! -e _morvik-paper ] || fail "latexmk -C left _morvik-paper: $(ls -A _morvik-paper)"
[ "$(sources)" = "$before" ] || fail "latexmk -C changed a source"

# latexmk -outdir with the shipped latexmkrc: the package is told the
# folder (outputdir=), the copies are made there and set
rm -rf build paper.*
paper '\lotosinput{lotos/paper.lot}' '\lotosinput[n]{lotos/protocol.lot}' '\lotosfile[lines={process Guards}]{lotos/paper-n.tex}'
sed -i 's/\\usepackage{morvik}/\\usepackage[outputdir=build]{morvik}/' paper.tex
cp paper.tex ../paper.tex.orig
latexmk -outdir=build </dev/null >latexmk.out 2>&1 || { tail -20 latexmk.out; fail "latexmk -outdir=build"; }
cmp -s paper.tex ../paper.tex.orig || fail "latexmk -outdir: paper.tex changed"
"$morvik" $(copy_options) <lotos/paper.lot | cmp -s - build/_morvik-paper/lotos_2F_paper.lot.tex ||
  fail "latexmk -outdir: no copy in build/_morvik-paper: $(ls build)"
grep -q '^!' build/paper.log && fail "latexmk -outdir: errors: $(grep -A3 '^!' build/paper.log | head)"
[ -s build/paper.pdf ] || fail "latexmk -outdir: no build/paper.pdf"
echo "passed"
