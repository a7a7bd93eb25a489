#!/bin/sh
# SPDX-License-Identifier: MIT
# Formats the manual page with every groff warning enabled; any message on
# standard error fails the test.  Exit status 77: groff is missing.
#
#   man.sh MANPAGE

set -u
page=$1
. "$(dirname "$0")/lib.sh"
need groff

messages=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$messages" ]; then
  echo "groff (status $status) on $page:"
  echo "$messages"
  exit 1
fi
echo "groff: no warnings for $page"
