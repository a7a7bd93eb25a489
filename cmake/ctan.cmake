# SPDX-License-Identifier: MIT
# The package's zip for CTAN: the files of FILES (pairs of a source and its
# name in the zip, separated by |) in the folder morvik/ of STAGE, zipped
# into OUTPUT by cmake -E tar, so that no zip program is needed.
#   cmake -DFILES=... -DSTAGE=<folder> -DOUTPUT=<x.zip> -P ctan.cmake

string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/morvik)
while(files)
  list(POP_FRONT files from name)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "ctan: ${from} is missing")
  endif()
  file(COPY_FILE ${from} ${STAGE}/morvik/${name})
endwhile()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip morvik
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctan: cmake -E tar failed (status ${status})")
endif()
message(STATUS "ctan: ${OUTPUT}")
