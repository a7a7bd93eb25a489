#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build to a fresh prefix and checks that TeX finds the
# package there, and texdoc its manual, with TEXMFHOME naming the tree;
# and that every link of the installed documents leads to a file
# installed with them.  The install goes through DESTDIR, so that a TeX
# tree set to an absolute path (MORVIK_TEXMF_DIR) lands in the work folder
# too.
#
#   texdoc.sh CMAKE BUILDDIR WORKDIR
#
# Exit status 77: texdoc or kpsewhich is missing, or the manual was not
# built (no pdflatex).

set -u
cmake=$1 build=$2 work=$3
. "$(dirname "$0")/lib.sh"
work=$(absolute "$work")
need texdoc kpsewhich
[ -f "$build/latex/morvik-doc.pdf" ] || { echo "the manual was not built: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" || exit 2
prefix=$work/prefix
DESTDIR=$work/root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 ||
  { cat "$work/install.out"; echo "FAIL: cmake --install"; exit 1; }
sty=$(find "$work/root" -path '*/tex/latex/morvik/morvik.sty')
tree=${sty%/tex/latex/morvik/morvik.sty}
[ -n "$sty" ] || { echo "FAIL: no tex/latex/morvik/morvik.sty installed under $work/root"; exit 1; }
found=$(TEXMFHOME=$tree kpsewhich morvik.sty)
[ "$found" = "$tree/tex/latex/morvik/morvik.sty" ] ||
  { echo "FAIL: kpsewhich finds '$found', not the installed morvik.sty"; exit 1; }
listed=$(TEXMFHOME=$tree texdoc -l -M morvik </dev/null)
echo "$listed"
case $listed in
  *"$tree/doc/latex/morvik/morvik-doc.pdf"*) echo "passed: texdoc finds the manual" ;;
  *) echo "FAIL: texdoc -l morvik does not list $tree/doc/latex/morvik/morvik-doc.pdf"; exit 1 ;;
esac

# The links of the installed Markdown files: each that is no URL nor an
# anchor names a file installed beside it.
readme=$(find "$work/root" -path '*/doc/morvik/README.md')
[ -n "$readme" ] || { echo "FAIL: no README.md installed under $work/root"; exit 1; }
failed=0
for doc in $(find "${readme%/README.md}" -name '*.md'); do
  for target in $(grep -o '](\([^)#:]*\))' "$doc" | sed 's/^](//; s/)$//'); do
    [ -f "${doc%/*}/$target" ] || { echo "FAIL: ${doc#$work/root} links to $target, which is not installed"; failed=1; }
  done
done
[ $failed -eq 0 ] || exit 1
echo "passed: every link of the installed documents leads to an installed file"
