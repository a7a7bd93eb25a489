# SPDX-License-Identifier: MIT
# What the typesetting scripts share. Each sources it before anything else
# that needs it:
#
#   . "$(dirname "$0")/lib.sh"
#
# and a script that checks everything before it ends, rather than stopping
# at the first failure, sets checks=all (and failed=0) first.

# absolute PATH: PATH from the folder the script started in, as an absolute
# path; the scripts change directory.
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

# need TOOL...: each TOOL is on the PATH, or the script is skipped (status
# 77, which CTest reports as a skip), naming the first one missing.
need() {
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
  done
}

# fresh_work: an empty work folder $work with bin/morvik, a link to
# $morvik, for the PATH of the compilations that convert.
fresh_work() {
  rm -rf "$work" && mkdir -p "$work/bin" && ln -s "$morvik" "$work/bin/morvik" || exit 2
}

# fail MESSAGE...: a check failed. With checks=all the message is printed
# and failed set to 1, and the script goes on to its other checks; else it
# stops at once, with "FAIL: " before the message and status 1. Either way
# the work folder stays as the failure left it.
fail() {
  if [ "${checks:-}" = all ]; then
    echo "$*"
    failed=1
  else
    echo "FAIL: $*"
    exit 1
  fi
}

# cases_of SCRIPT: the case names of the table `case $case in` ... `esac`
# of SCRIPT, one per line (the arms "NAME)" and "NAME|NAME)", the
# catch-all left out); what a script prints for --cases.
cases_of() {
  sed -n '/^case \$case in$/,/^esac$/s/^  \([a-z.|]*\)).*/\1/p' "$1" | tr '|' '\n'
}
