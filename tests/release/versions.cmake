# SPDX-License-Identifier: MIT
# Checks that every place that states morvik's version agrees with the one
# source of it, project(morvik VERSION ...) in CMakeLists.txt:
#
#   cmake -DVERSION=<x.y> -DSOURCE=<source tree> [-DMORVIK=<built morvik>]
#         -P versions.cmake
#
# The package's header and the release it expects of its code files
# (latex/morvik.sty), each code file's header, the version the package
# expects from morvik --version (latex/morvik-convert.code.tex), the date line of the package's manual
# (latex/morvik-doc.tex), the .TH line of the manual page, a section of
# NEWS.md, and, given MORVIK, what the built program prints.  The dates of
# the package, its manual and the manual page must be the date of that
# section of NEWS.md, "## VERSION (YYYY-MM-DD)".  Each file that disagrees
# is named with what it says and where.

set(failures)

# check(FILE WHAT REGEX): the first match of REGEX in FILE must capture
# VERSION in its first group.
function(check file what regex)
  set(path ${SOURCE}/${file})
  if(NOT EXISTS ${path})
    set(failures "${failures}${file}: missing\n" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${path} lines REGEX "${regex}")
  list(LENGTH lines found)
  if(found EQUAL 0)
    set(failures "${failures}${file}: no ${what} found (a line matching ${regex})\n" PARENT_SCOPE)
    return()
  endif()
  list(GET lines 0 line)
  string(REGEX MATCH "${regex}" match "${line}")
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    set(failures "${failures}${file}: ${what} says ${CMAKE_MATCH_1}, not ${VERSION}: ${line}\n"
      PARENT_SCOPE)
  endif()
endfunction()

set(v "([0-9]+(\\.[0-9]+)*)")
check(latex/morvik.sty "\\ProvidesExplPackage version" "^\\\\ProvidesExplPackage{morvik}{[0-9/]+}{${v}}")
check(latex/morvik.sty "release of the code files (\\c__morvik_release_str)"
  "^\\\\str_const:Nn \\\\c__morvik_release_str { [0-9/]+~v${v} }")
file(GLOB code_files RELATIVE ${SOURCE} ${SOURCE}/latex/morvik-*.code.tex)
foreach(code ${code_files})
  check(${code} "\\ProvidesFile version" "^\\\\ProvidesFile{morvik-[a-z]+\\.code\\.tex}\\[[0-9/]+ v${v} ")
endforeach()
check(latex/morvik-convert.code.tex "version of morvik the package expects (\\c__morvik_convert_version_str)"
  "^\\\\str_const:Nn \\\\c__morvik_convert_version_str { morvik~${v} }")
check(latex/morvik-doc.tex "\\date version" "^\\\\date{v${v},")
check(man/morvik.1 ".TH version" "^\\.TH MORVIK 1 [^ ]+ \"morvik ${v}\"")
check(NEWS.md "section of the version" "^## ${v}( |$)")

# The release's date, from its section of NEWS.md; each other date, written
# with / or -, must be that one.
string(REPLACE "." "\\." version_regex "${VERSION}")
file(STRINGS ${SOURCE}/NEWS.md sections REGEX "^## ${version_regex}( |$)")
list(POP_FRONT sections section)
if(section MATCHES "^## ${version_regex} \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  set(date ${CMAKE_MATCH_1})
  set(d "([0-9][0-9][0-9][0-9][-/][0-9][0-9][-/][0-9][0-9])")
  # file, what, the regex whose first group is the date (a lone [ in a
  # list would join the elements after it, hence the . before the date)
  set(dates
    latex/morvik.sty "\\ProvidesExplPackage date" "^\\\\ProvidesExplPackage{morvik}.${d}}"
    latex/morvik.sty "release date of the code files" "^\\\\str_const:Nn \\\\c__morvik_release_str . ${d}~"
    latex/morvik-doc.tex "\\date date" "^\\\\date{v[^,]*, ${d}}"
    man/morvik.1 ".TH date" "^\\.TH MORVIK 1 ${d} ")
  foreach(code ${code_files})
    list(APPEND dates ${code} "\\ProvidesFile date" "^\\\\ProvidesFile{morvik-.*code.tex}.${d} ")
  endforeach()
  while(dates)
    list(POP_FRONT dates file what regex)
    file(STRINGS ${SOURCE}/${file} lines REGEX "${regex}")
    list(POP_FRONT lines line)
    set(CMAKE_MATCH_1)
    string(REGEX MATCH "${regex}" match "${line}")
    string(REPLACE "/" "-" said "${CMAKE_MATCH_1}")
    if(NOT said STREQUAL date)
      string(APPEND failures "${file}: ${what} is '${CMAKE_MATCH_1}', not ${date}, the date of ${VERSION} in NEWS.md\n")
    endif()
  endwhile()
elseif(section)
  string(APPEND failures "NEWS.md: the section of ${VERSION} has no date in the form '## ${VERSION} (YYYY-MM-DD)': ${section}\n")
endif()

if(DEFINED MORVIK)
  execute_process(COMMAND ${MORVIK} --version OUTPUT_VARIABLE said
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT said STREQUAL "morvik ${VERSION}")
    string(APPEND failures "${MORVIK} --version prints '${said}' (status ${status}), not 'morvik ${VERSION}'\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "Versions that disagree with project(morvik VERSION ${VERSION}) in CMakeLists.txt:\n${failures}")
endif()
if(date)
  message(STATUS "Every statement of the version says ${VERSION}, and of the date ${date}")
else()
  message(STATUS "Every statement of the version says ${VERSION}")
endif()
