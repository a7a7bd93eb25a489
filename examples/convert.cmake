# Runs morvik as a filter: cmake -DMORVIK=... -DINPUT=... -DOUTPUT=...
# [-DOPTION=-n] -P convert.cmake.  The output is written only when morvik
# succeeds.
execute_process(COMMAND ${MORVIK} ${OPTION}
  INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "morvik ${OPTION} <${INPUT} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
