# SPDX-License-Identifier: MIT
# The source tarball: the tree of the commit HEAD, as git archive makes it.
#   cmake -DGIT=git -DSOURCE=<tree> -DOUTPUT=<x.tar.gz> -DPREFIX=morvik-VERSION/
#         -P dist.cmake
# SOURCE must be the top of a git checkout; an unpacked tarball is not one
# (also when it lies inside some other checkout).  Changes not committed are
# not in the tarball, and a warning says so.

if(NOT GIT)
  message(FATAL_ERROR "dist: git was not found; the tarball is made from the git checkout by git archive")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/checkout.cmake)
morvik_own_checkout("${GIT}" ${SOURCE} own)
if(NOT own)
  message(FATAL_ERROR "dist: ${SOURCE} is not a git checkout. The tarball is made "
    "from the commit HEAD of a clone of the repository (git archive); a tree "
    "unpacked from a tarball is already a release.")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
  OUTPUT_VARIABLE changes RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dist: git status failed in ${SOURCE}")
endif()
if(changes)
  message(WARNING "dist: these changes are not committed and are not in the tarball:\n${changes}")
endif()
# The files of the tarball are dated by the commit; their permissions are
# git's (rw-r--r--, or rwxr-xr-x for a script) whatever tar.umask says.
execute_process(COMMAND ${GIT} -C ${SOURCE} -c tar.umask=0022 archive --format=tar.gz --prefix=${PREFIX}
  -o ${OUTPUT} HEAD RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "dist: git archive failed (status ${status})")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --short HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "dist: ${OUTPUT} (commit ${commit})")
