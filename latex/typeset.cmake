# SPDX-License-Identifier: MIT
# Typesets the manual quietly: cmake -DPDFLATEX=... -DSOURCE=morvik-doc.tex
# -DTEXINPUTS=... -DMORVIK_DIR=... -P typeset.cmake, in the folder of the
# output.  Three runs: the widths of the listings, then the references and
# the list of listings, then their pages.  The runs have shell escape and
# the morvik of MORVIK_DIR first on the PATH: the first converts the LOTOS
# text typed in the manual (lotoscode, \lotosinline), the others find the
# conversions up to date and call no shell.  On a failure the errors of the log are shown.
# The runs record the files they read (-recorder, in JOB.fls): the CTAN zip
# ships the copies of the conversions that the manual reads.  The PDF's
# dates are SOURCE_DATE_EPOCH, or else midnight (UTC) of the date the
# manual states in \date, so that the same source gives the same PDF.
get_filename_component(job ${SOURCE} NAME_WE)
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  file(STRINGS ${SOURCE} stated REGEX "^\\\\date{[^}]*[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]}")
  if(stated MATCHES "([0-9][0-9][0-9][0-9])/([0-9][0-9])/([0-9][0-9])}")
    # days from 1970-01-01 to that date, by the civil calendar
    # (a year that begins in March, so that a leap day ends it)
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    if(m GREATER 2)
      math(EXPR shifted "${m} - 3")
    else()
      math(EXPR shifted "${m} + 9")
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
set(ENV{TEXINPUTS} ${TEXINPUTS})
set(ENV{max_print_line} 10000)
set(ENV{PATH} "${MORVIK_DIR}:$ENV{PATH}")
foreach(run 1 2 3)
  execute_process(COMMAND ${PDFLATEX} -shell-escape -recorder -interaction=batchmode -halt-on-error ${SOURCE}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    file(STRINGS ${job}.log errors REGEX "^!|^l\\.[0-9]")
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "pdflatex failed on ${SOURCE} (run ${run}, status ${status}):\n${errors}\n"
      "(log: ${CMAKE_CURRENT_BINARY_DIR}/${job}.log)")
  endif()
endforeach()
