# SPDX-License-Identifier: MIT
# Runs morvik as a filter: cmake -DMORVIK=... -DINPUT=... -DOUTPUT=...
# [-DOPTION=-n] [-DRECORD=...] -P convert.cmake.  The output is written only
# when morvik succeeds.  RECORD, when given, is the record that \lotosinput
# keeps beside a copy, in the form the package gives (read from
# latex/morvik-convert.code.tex): the source's MD5, the options and morvik's version,
# so that the package takes the copy for up to date; the copy then has the
# places of its definitions beside it too (.def), and the marks on process
# instantiations, as \lotosinput makes them.
# the form of a record is the package's own (morvik-convert.code.tex),
# so that the two never differ: it also names the options every copy is
# made with, after OPTIONS (definitions, then --NAME for each other NAME)
set(definitions)
if(DEFINED RECORD)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../latex/morvik-convert.code.tex form
    REGEX "{ md5=MD5~options=OPTIONS[^ ]*~VERSION }")
  if(NOT form MATCHES "{ (md5=MD5~options=OPTIONS([^ ]*)~VERSION) }")
    message(FATAL_ERROR "the form of a record is not in morvik-convert.code.tex")
  endif()
  string(REPLACE "~" " " record ${CMAKE_MATCH_1})
  string(REPLACE "," ";" always "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\\.rec$" ".def" definitions_file ${RECORD})
  foreach(name IN LISTS always)
    if(name STREQUAL "definitions")
      list(APPEND definitions --definitions=${definitions_file})
    elseif(NOT name STREQUAL "")
      list(APPEND definitions --${name})
    endif()
  endforeach()
endif()
execute_process(COMMAND ${MORVIK} ${OPTION} ${definitions}
  INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "morvik ${OPTION} <${INPUT} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
if(DEFINED RECORD)
  file(MD5 ${INPUT} md5)
  string(TOUPPER ${md5} md5)
  if(OPTION STREQUAL "")
    set(options none)
  else()
    set(options ${OPTION})
  endif()
  execute_process(COMMAND ${MORVIK} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE MD5 ${md5} record ${record})
  string(REPLACE OPTIONS ${options} record ${record})
  string(REPLACE VERSION ${version} record ${record})
  file(WRITE ${RECORD} "${record}\n")
endif()
