# SPDX-License-Identifier: MIT
# Typesets the manual quietly: cmake -DPDFLATEX=... -DSOURCE=morvik-doc.tex
# -DTEXINPUTS=... -DMORVIK_DIR=... -P typeset.cmake, in the folder of the
# output.  Three runs: the widths of the listings, then the references and
# the list of listings, then their pages.  The runs have shell escape and
# the morvik of MORVIK_DIR first on the PATH: the first converts the LOTOS
# text typed in the manual (lotoscode, \lotosinline), the others find the
# conversions up to date and call no shell.  On a failure the errors of the log are shown.
get_filename_component(job ${SOURCE} NAME_WE)
set(ENV{TEXINPUTS} ${TEXINPUTS})
set(ENV{max_print_line} 10000)
set(ENV{PATH} "${MORVIK_DIR}:$ENV{PATH}")
foreach(run 1 2 3)
  execute_process(COMMAND ${PDFLATEX} -shell-escape -interaction=batchmode -halt-on-error ${SOURCE}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    file(STRINGS ${job}.log errors REGEX "^!|^l\\.[0-9]")
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "pdflatex failed on ${SOURCE} (run ${run}, status ${status}):\n${errors}\n"
      "(log: ${CMAKE_CURRENT_BINARY_DIR}/${job}.log)")
  endif()
endforeach()
