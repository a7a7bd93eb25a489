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

# fail MESSAGE...: a check failed; the work folder stays as the failure
# left it.  With checks=all (the scripts that go on to their other checks
# and end with finish) the message is printed and failed set to 1; else
# the script stops at once, with "FAIL: " before the message and status 1.
fail() {
  if [ "${checks:-}" = all ]; then
    echo "$*"
    failed=1
  else
    echo "FAIL: $*"
    exit 1
  fi
}

# finish WHAT [DONE]: the end of a script with checks=all.  After a failed
# check "FAILED: WHAT (kept in FOLDER)", FOLDER the one it worked in, and
# status 1; else "WHAT: DONE", or "passed: WHAT" without DONE.
finish() {
  if [ "${failed:-0}" != 0 ]; then echo "FAILED: $1 (kept in $PWD)"; exit 1; fi
  if [ $# -gt 1 ]; then echo "$1: $2"; else echo "passed: $1"; fi
}

# latex_errors LOG: each error of LOG, its line "!" and up to five after it
# (to a blank line); nothing when there is none.  What a run of
# compile_tex fails on unless it is told otherwise (-errors).
latex_errors() { LC_ALL=C awk '/^!/ { n = 6 } n > 0 { print; n--; if ($0 == "") n = 0 }' "$1"; }

# compile_tex [OPTION...] NAME: NAME.tex set by $engine with the package in
# $latexdir, again while the log asks for a rerun; the terminal output in
# NAME.stdout, the number of runs in runs, the status of the last in
# status (its other variables begin with tex_).  A run fails on a status
# other than 0 or on what latex_errors prints: fail reports it, after
# LaTeX's own lines, and compile_tex returns 1.
#   -runs MIN[-MAX]  at least MIN runs, at most MAX (just MIN: exactly MIN;
#                    default 1-5)
#   -rerun ERE       what in the log asks for a rerun ('Rerun to get')
#   -settle          still asking for a rerun after MAX runs is a failure
#   -pdf             a run must leave a PDF that is not empty
#   -wide            max_print_line=10000: a message on one line of the log
#   -timeout S       a run that takes more than S seconds fails
#   -path DIR        DIR first on the PATH of the engine
#   -errors FUNC     FUNC LOG prints what fails the run in place of
#                    latex_errors; its status 1 lets the engine's status be
#                    other than 0.  -errors none: the runs are not checked,
#                    and the first with a status other than 0 is the last
#   -ANYTHING        else, an option of the engine: -shell-escape,
#                    -halt-on-error, -output-directory=DIR (the log there)
compile_tex() {
  tex_min=1 tex_max=5 tex_rerun='Rerun to get' tex_settle='' tex_pdf='' tex_wide='' tex_limit=''
  tex_path=$PATH tex_errors=latex_errors tex_options='' tex_outdir=.
  while [ $# -gt 1 ]; do
    case $1 in
      -runs) tex_min=${2%-*} tex_max=${2#*-}; shift ;;
      -rerun) tex_rerun=$2; shift ;;
      -settle) tex_settle=yes ;;
      -pdf) tex_pdf=yes ;;
      -wide) tex_wide='env max_print_line=10000' ;;
      -timeout) tex_limit="timeout $2"; shift ;;
      -path) tex_path=$2:$PATH; shift ;;
      -errors) tex_errors=$2; shift ;;
      -output-directory=*) tex_options="$tex_options $1" tex_outdir=${1#*=} ;;
      -*) tex_options="$tex_options $1" ;;
      *) echo "compile_tex: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
  done
  tex_log=$tex_outdir/$1.log runs=0
  while :; do
    runs=$((runs + 1))
    # the words of env, timeout and the options, split on purpose
    # shellcheck disable=SC2086,SC2154
    PATH=$tex_path TEXINPUTS="$latexdir:" $tex_wide $tex_limit \
      $engine -interaction=nonstopmode $tex_options "$1.tex" </dev/null >"$1.stdout" 2>&1
    status=$?
    if [ -n "$tex_limit" ] && [ $status -eq 124 ]; then
      fail "$engine took more than ${tex_limit#timeout } s on $PWD/$1.tex (run $runs)"; return 1
    fi
    if [ "$tex_errors" = none ]; then
      [ $status -eq 0 ] || return 0
    else
      tex_found=$($tex_errors "$tex_log" 2>/dev/null); tex_allowed=$?
      if [ -n "$tex_found" ] || { [ $status -ne 0 ] && [ $tex_allowed -ne 1 ]; } ||
         { [ -n "$tex_pdf" ] && [ ! -s "$tex_outdir/$1.pdf" ]; }; then
        { printf '%s\n' "$tex_found" | grep -a . || tail -2 "$1.stdout"; } | head -20 | sed 's/^/    /'
        fail "$engine failed on $PWD/$1.tex (run $runs, status $status)"; return 1
      fi
    fi
    if [ $runs -ge "$tex_min" ] && ! LC_ALL=C grep -aqE -- "$tex_rerun" "$tex_log" 2>/dev/null; then
      return 0
    fi
    if [ $runs -ge "$tex_max" ]; then
      [ -z "$tex_settle" ] || { fail "$1.tex still asks for a rerun after $runs runs"; return 1; }
      return 0
    fi
  done
}

# copy_options: the options of morvik beside -n that every copy the
# package makes is converted with, as the form of a record in
# $latexdir/morvik-convert.code.tex names them (but definitions, which the
# copy holds in a file of its own); one per line, for $(copy_options).
copy_options() {
  sed -n 's/.*{ md5=MD5~options=OPTIONS,\([^~]*\)~VERSION }.*/\1/p' "$latexdir/morvik-convert.code.tex" |
    tr , '\n' | grep -v '^definitions$' | sed 's/^/--/'
}

# cases_of SCRIPT: the case names of the table `case $case in` ... `esac`
# of SCRIPT, one per line (the arms "NAME)" and "NAME|NAME)", the
# catch-all left out); what a script prints for --cases.
cases_of() {
  sed -n '/^case \$case in$/,/^esac$/s/^  \([a-z.|]*\)).*/\1/p' "$1" | tr '|' '\n'
}

# The checks of what the pages show read the PDF as shown: pdftotext and
# pdftohtml are given a copy with its ActualText spans taken out (the
# package sets a listing's lines with the text a reader copies, which has
# no line numbers and the operators as typed; copytext.sh checks that
# text, with `command pdftotext`).  The copy, FILE.shown.pdf, is made
# with mutool, uncompressed, /ActualText renamed so that no reader knows
# it; without mutool the script is skipped.
shown_pdf() {
  need mutool
  command mutool clean -d "$1" "$1.shown-tmp" >/dev/null 2>&1 || { echo "mutool could not read $1"; exit 2; }
  LC_ALL=C sed 's#/ActualText#/ActualTexN#g' "$1.shown-tmp" >"$1.shown.pdf" && rm -f "$1.shown-tmp"
}
shown_call() {
  shown_tool=$1; shift
  shown_args=''
  for shown_arg; do
    case $shown_arg in
      *.pdf) if [ -f "$shown_arg" ]; then shown_pdf "$shown_arg"; shown_arg=$shown_arg.shown.pdf; fi ;;
    esac
    shown_args="$shown_args '$(printf '%s' "$shown_arg" | sed "s/'/'\\\\''/g")'"
  done
  eval "command $shown_tool $shown_args"
}
pdftotext() { shown_call pdftotext "$@"; }
pdftohtml() { shown_call pdftohtml "$@"; }
