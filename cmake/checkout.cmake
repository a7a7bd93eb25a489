# SPDX-License-Identifier: MIT
# morvik_own_checkout(GIT SOURCE VAR): VAR is true when SOURCE is the top of
# a git checkout of its own, false when it is no checkout or lies inside
# another one (a tarball unpacked inside some other repository), so that
# nothing is taken from that one.  Included by dist.cmake and ctan.cmake.
function(morvik_own_checkout git source var)
  set(${var} FALSE PARENT_SCOPE)
  if(NOT git)
    return()
  endif()
  execute_process(COMMAND ${git} -C ${source} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(REAL_PATH ${source} source)
    file(REAL_PATH ${top} top)
    if(top STREQUAL source)
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()
