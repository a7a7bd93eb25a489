#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the CTAN zip with the target ctan, unpacks it into a fresh TEXMFHOME
# as an author who installs it by hand would (TEXMFHOME/tex/latex/morvik/),
# and compiles there a document that sets a fragment made by the built
# morvik: kpsewhich must find the package in that tree, and the document
# must load it from there.  The manual's source from the zip compiles
# without morvik and without shell escape, to the text of the manual in
# the zip; the README names every package that the package loads; and the
# zip made again in another time zone and with another umask is the same,
# byte for byte, while SOURCE_DATE_EPOCH changes it.
#
#   ctan.sh CMAKE BUILDDIR MORVIK WORKDIR INPUT
#
# Exit status 77: pdflatex, kpsewhich or zip is missing, or the manual was
# not built (no pdflatex when the build was configured).

set -u
cmake=$1 build=$2 morvik=$3 work=$4 input=$5
. "$(dirname "$0")/lib.sh"
work=$(absolute "$work")
need pdflatex kpsewhich zip
[ -f "$build/latex/morvik-doc.pdf" ] || { echo "the manual was not built: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work/texmf/tex/latex" "$work/doc" || exit 2
zip=$build/morvik-ctan.zip
rm -f "$zip"
"$cmake" --build "$build" --target ctan >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: cmake --build --target ctan"; exit 1; }
[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }

# Everything lies in morvik/, and the package, its manual and its README
# are there.
listed=$(cd "$work" && "$cmake" -E tar tf "$zip") || { echo "FAIL: cannot list $zip"; exit 1; }
echo "$listed"
outside=$(echo "$listed" | grep -v '^morvik/')
[ -z "$outside" ] || { echo "FAIL: entries outside morvik/: $outside"; exit 1; }
for file in morvik.sty morvik-keys.code.tex morvik-inline.code.tex morvik.lua morvik-doc.pdf morvik-doc.tex \
    README.md LICENSE; do
  echo "$listed" | grep -qx "morvik/$file" || { echo "FAIL: no morvik/$file in the zip"; exit 1; }
done

(cd "$work/texmf/tex/latex" && "$cmake" -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
sty=$work/texmf/tex/latex/morvik/morvik.sty
unset TEXINPUTS
export TEXMFHOME="$work/texmf" max_print_line=10000
found=$(cd "$work/doc" && kpsewhich morvik.sty)
[ "$found" = "$sty" ] || { echo "FAIL: kpsewhich finds '$found', not $sty"; exit 1; }

"$morvik" <"$input" >"$work/doc/fragment.tex" || { echo "FAIL: morvik <$input"; exit 1; }
cat >"$work/doc/paper.tex" <<'TEX'
\documentclass{article}
\usepackage[T1]{fontenc}
\IfFileExists{lmodern.sty}{\usepackage{lmodern}}{}
\usepackage{morvik}
\begin{document}
\begin{lotos}
\input{fragment.tex}
\end{lotos}
\end{document}
TEX
(cd "$work/doc" && pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.out 2>&1) ||
  { grep -A3 '^!' "$work/doc/paper.log"; echo "FAIL: pdflatex paper.tex"; exit 1; }
grep -qF "($sty" "$work/doc/paper.log" ||
  { echo "FAIL: the log does not show morvik.sty read from $sty"; exit 1; }
[ -s "$work/doc/paper.pdf" ] || { echo "FAIL: no paper.pdf"; exit 1; }
echo "passed: the package unpacked from $zip into TEXMFHOME sets a fragment"

# The README names each package that the package loads, as `name`.
unpacked=$work/texmf/tex/latex/morvik
for name in $(sed -n 's/.*\\RequirePackage\(\[[^]]*\]\)\{0,1\}{\([^}]*\)}.*/\2/p' "$unpacked"/*.sty "$unpacked"/*.code.tex | tr ',' ' '); do
  grep -qF "\`$name\`" "$unpacked/README.md" || { echo "FAIL: README.md does not name $name, which the package loads"; exit 1; }
done
echo "passed: README.md names the packages the package loads"

# The manual, from the files of the zip alone: no shell escape, no morvik.
mkdir "$work/manual" && cp -R "$unpacked"/. "$work/manual" &&
  rm "$work/manual/morvik.sty" "$work/manual"/morvik-*.code.tex "$work/manual/morvik.lua" || exit 2
for run in 1 2 3; do
  (cd "$work/manual" && pdflatex -no-shell-escape -interaction=nonstopmode -halt-on-error morvik-doc.tex \
    </dev/null >pdflatex.out 2>&1) ||
    { grep -A3 '^!' "$work/manual/morvik-doc.log"; echo "FAIL: pdflatex morvik-doc.tex from the zip (run $run)"; exit 1; }
done
grep -qF "($sty" "$work/manual/morvik-doc.log" ||
  { echo "FAIL: the manual did not read morvik.sty from $sty"; exit 1; }
if command -v pdftotext >/dev/null 2>&1; then
  pdftotext "$work/manual/morvik-doc.pdf" "$work/rebuilt.txt" && pdftotext "$unpacked/morvik-doc.pdf" "$work/shipped.txt" || exit 2
  cmp -s "$work/rebuilt.txt" "$work/shipped.txt" ||
    { diff "$work/shipped.txt" "$work/rebuilt.txt" | head -20; echo "FAIL: the manual made from the zip differs from its morvik-doc.pdf"; exit 1; }
fi
echo "passed: the manual compiles from the zip alone"

# The same zip again, whatever the time zone and the umask; another one
# for another SOURCE_DATE_EPOCH.
cp "$zip" "$work/first.zip" || exit 2
again() {
  (umask $1 && TZ=$2 "$cmake" --build "$build" --target ctan) >"$work/build.out" 2>&1 ||
    { cat "$work/build.out"; echo "FAIL: cmake --build --target ctan (umask $1, TZ=$2)"; exit 1; }
}
(unset SOURCE_DATE_EPOCH; again 077 Pacific/Kiritimati) || exit 1
cmp -s "$zip" "$work/first.zip" || { echo "FAIL: the zip made again with umask 077 and TZ=Pacific/Kiritimati differs"; exit 1; }
(SOURCE_DATE_EPOCH=946684800 && export SOURCE_DATE_EPOCH && again 022 UTC) || exit 1
cmp -s "$zip" "$work/first.zip" && { echo "FAIL: SOURCE_DATE_EPOCH=946684800 does not change the zip"; exit 1; }
"$cmake" --build "$build" --target ctan >"$work/build.out" 2>&1 || { cat "$work/build.out"; exit 1; }
echo "passed: the zip is the same when made again"
