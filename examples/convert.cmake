# SPDX-License-Identifier: MIT
# Runs morvik as a filter: cmake -DMORVIK=... -DINPUT=... -DOUTPUT=...
# [-DOPTION=-n] [-DRECORD=...] -P convert.cmake.  The output is written only
# when morvik succeeds.  RECORD, when given, is the record that \lotosinput
# keeps beside a copy: the source's MD5, the options and morvik's version,
# so that the package takes the copy for up to date; the copy then has the
# places of its definitions beside it too (.def), and the marks on process
# instantiations, as \lotosinput makes them.
set(definitions)
if(DEFINED RECORD)
  string(REGEX REPLACE "\\.rec$" ".def" definitions_file ${RECORD})
  set(definitions --definitions=${definitions_file} --links)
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
  file(WRITE ${RECORD} "md5=${md5} options=${options},definitions,links ${version}\n")
endif()
