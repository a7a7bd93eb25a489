# SPDX-License-Identifier: MIT
# The package's zip for CTAN: the files of FILES (pairs of a source and its
# name in the zip, separated by |) in the folder morvik/ of STAGE, and the
# files of the folder COPIES that the log of files read by the manual's
# runs (FLS) names, in a folder of that name beside them; zipped into OUTPUT
# by ZIP (Info-ZIP's zip).
#   cmake -DFILES=... [-DCOPIES=<folder> -DFLS=<x.fls>] -DSTAGE=<folder>
#         -DOUTPUT=<x.zip> -DZIP=zip -DSOURCE=<source tree>
#         -DBUILD=<build tree> [-DGIT=git] -P ctan.cmake
#
# The same files give the same zip: the entries are in the order of their
# names, every file is rw-r--r--, and every time is SOURCE_DATE_EPOCH, or
# else the time of the commit HEAD of SOURCE, or else (a tree unpacked from
# the source tarball, whose files carry that time) the latest time of the
# files taken from SOURCE (not from BUILD, which may lie inside it).  zip -X
# stores no owner and no access or change time, which cmake -E tar always
# does (from the disk), and which no build can make the same.

string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/morvik)
set(entries)
set(latest 0)
while(files)
  list(POP_FRONT files from name)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "ctan: ${from} is missing")
  endif()
  file(COPY_FILE ${from} ${STAGE}/morvik/${name})
  list(APPEND entries morvik/${name})
  string(FIND "${from}" "${SOURCE}/" in_source)
  string(FIND "${from}" "${BUILD}/" in_build)
  if(in_source EQUAL 0 AND NOT in_build EQUAL 0)
    file(TIMESTAMP ${from} time "%s" UTC)
    if(time GREATER latest)
      set(latest ${time})
    endif()
  endif()
endwhile()

# The copies of conversions that the manual reads: what a reader needs to
# typeset it again without morvik and without shell escape.
if(COPIES)
  if(NOT EXISTS ${FLS})
    message(FATAL_ERROR "ctan: ${FLS} is missing: the manual was typeset without -recorder")
  endif()
  get_filename_component(folder ${COPIES} NAME)
  file(STRINGS ${FLS} read REGEX "^INPUT (\\./)?${folder}/[^/]+$")
  list(TRANSFORM read REPLACE "^INPUT (\\./)?${folder}/" "")
  list(REMOVE_DUPLICATES read)
  if(NOT read)
    message(FATAL_ERROR "ctan: ${FLS} names no file of ${folder}/")
  endif()
  file(MAKE_DIRECTORY ${STAGE}/morvik/${folder})
  foreach(name IN LISTS read)
    file(COPY_FILE ${COPIES}/${name} ${STAGE}/morvik/${folder}/${name})
    list(APPEND entries morvik/${folder}/${name})
  endforeach()
endif()

foreach(entry IN LISTS entries)
  file(CHMOD ${STAGE}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
list(SORT entries)

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch ${latest})
  # only a checkout of its own: a tarball unpacked inside another
  # checkout must not take that one's time
  include(${CMAKE_CURRENT_LIST_DIR}/checkout.cmake)
  morvik_own_checkout("${GIT}" ${SOURCE} own)
  if(own)
    execute_process(COMMAND ${GIT} -C ${SOURCE} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(epoch ${latest})
    endif()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "ctan: SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
endif()
# string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH; zip stores the
# local time of each file, so the local time is made UTC
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
string(TIMESTAMP shown "%Y-%m-%d %H:%M:%S" UTC)
set(ENV{TZ} UTC)
execute_process(COMMAND touch -t ${stamp} ${entries} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctan: touch -t ${stamp} failed (status ${status})")
endif()

file(REMOVE ${OUTPUT})
execute_process(COMMAND ${ZIP} -X -D -q ${OUTPUT} ${entries}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "ctan: ${ZIP} failed (status ${status})")
endif()
message(STATUS "ctan: ${OUTPUT} (files dated ${shown} UTC)")
