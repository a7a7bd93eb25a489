#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build to a fresh prefix and checks that TeX finds the
# package there, and texdoc its manual, with TEXMFHOME naming the tree.
#
#   texdoc.sh CMAKE BUILDDIR WORKDIR
#
# Exit status 77: texdoc or kpsewhich is missing, or the manual was not
# built (no pdflatex).

set -u
cmake=$1 build=$2 work=$3
case $work in /*) ;; *) work=$PWD/$work ;; esac
for tool in texdoc kpsewhich; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$build/latex/morvik-doc.pdf" ] || { echo "the manual was not built: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" || exit 2
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 ||
  { cat "$work/install.out"; echo "FAIL: cmake --install"; exit 1; }
tree=$prefix/share/texmf
found=$(TEXMFHOME=$tree kpsewhich morvik.sty)
[ "$found" = "$tree/tex/latex/morvik/morvik.sty" ] ||
  { echo "FAIL: kpsewhich finds '$found', not the installed morvik.sty"; exit 1; }
listed=$(TEXMFHOME=$tree texdoc -l -M morvik </dev/null)
echo "$listed"
case $listed in
  *"$tree/doc/latex/morvik/morvik-doc.pdf"*) echo "passed: texdoc finds the manual" ;;
  *) echo "FAIL: texdoc -l morvik does not list $tree/doc/latex/morvik/morvik-doc.pdf"; exit 1 ;;
esac
