#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the source tarball with the target dist and checks that it holds
# exactly the files of the commit HEAD, in morvik-VERSION/, and that it is
# the same when made again; then that
# dist.cmake refuses a tree that is not a git checkout, saying so.
#
#   dist.sh CMAKE BUILDDIR SOURCEDIR VERSION WORKDIR
#
# Exit status 77: git is missing, or the source is not a git checkout.

set -u
cmake=$1 build=$2 source=$3 version=$4 work=$5
command -v git >/dev/null 2>&1 || { echo "git not found: skipped"; exit 77; }
[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ] ||
  { echo "$source is not a git checkout: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" || exit 2
tarball=$build/morvik-$version.tar.gz
rm -f "$tarball"
"$cmake" --build "$build" --target dist >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: cmake --build --target dist"; exit 1; }
[ -f "$tarball" ] || { echo "FAIL: no $tarball"; exit 1; }

(cd "$work" && "$cmake" -E tar tf "$tarball") | grep -v '/$' | sort >"$work/listed" || exit 2
git -C "$source" ls-tree -r --name-only HEAD | sed "s|^|morvik-$version/|" | sort >"$work/committed"
if ! cmp -s "$work/listed" "$work/committed"; then
  echo "FAIL: the tarball does not hold exactly the files of HEAD (< tarball, > HEAD):"
  diff "$work/listed" "$work/committed" | head -20
  exit 1
fi
grep -qx "morvik-$version/LICENSE" "$work/listed" || { echo "FAIL: no LICENSE in the tarball"; exit 1; }
echo "passed: $tarball holds the $(wc -l <"$work/committed") files of HEAD"

# Made again, with another umask and git's tar.umask set otherwise, it is
# the same, byte for byte.
cp "$tarball" "$work/first.tar.gz" || exit 2
(umask 077 && GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=tar.umask GIT_CONFIG_VALUE_0=0077 \
  "$cmake" --build "$build" --target dist) >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: cmake --build --target dist, again"; exit 1; }
cmp -s "$tarball" "$work/first.tar.gz" || { echo "FAIL: the tarball made again differs"; exit 1; }
echo "passed: the tarball made again is the same"

# A folder that is no checkout of its own, though it lies inside one.
mkdir -p "$work/unpacked"
"$cmake" -DGIT=git -DSOURCE="$work/unpacked" -DOUTPUT="$work/unpacked.tar.gz" \
  -DPREFIX=morvik-$version/ -P "$source/cmake/dist.cmake" >"$work/refused.out" 2>&1 &&
  { cat "$work/refused.out"; echo "FAIL: dist.cmake archived a tree that is not a checkout"; exit 1; }
# CMake wraps its messages: look for the words across line ends.
tr -s ' \n' '  ' <"$work/refused.out" | grep -q "unpacked is not a git checkout" ||
  { cat "$work/refused.out"; echo "FAIL: no message that the tree is not a git checkout"; exit 1; }
[ ! -e "$work/unpacked.tar.gz" ] || { echo "FAIL: a tarball was written for a tree that is not a checkout"; exit 1; }
echo "passed: a tree that is not a git checkout is refused with a message"
