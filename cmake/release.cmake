# SPDX-License-Identifier: MIT
# Release targets, included from the top-level CMakeLists.txt:
#   cmake --build build --target dist   build/morvik-VERSION.tar.gz, the
#       source tree of the commit HEAD (git archive), in morvik-VERSION/
#   cmake --build build --target ctan   build/morvik-ctan.zip, the LaTeX
#       package for CTAN: morvik/ with morvik.sty, its manual as PDF and
#       source, the manual's example and the conversions of it by morvik
#       that the manual sets (so that it can be typeset from the zip alone),
#       README.md and LICENSE
# Neither is part of the default build.  Both are the same, byte for byte,
# when made twice from one commit (cmake/ctan.cmake says how the zip is).

find_program(GIT_EXECUTABLE git)
set(morvik_dist ${PROJECT_BINARY_DIR}/morvik-${PROJECT_VERSION}.tar.gz)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
    -DOUTPUT=${morvik_dist} -DPREFIX=morvik-${PROJECT_VERSION}/
    -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
  COMMENT "Archiving HEAD of ${PROJECT_SOURCE_DIR} as ${morvik_dist}"
  VERBATIM)

set(morvik_ctan ${PROJECT_BINARY_DIR}/morvik-ctan.zip)
find_program(ZIP_EXECUTABLE zip)
if(TARGET manual AND ZIP_EXECUTABLE)
  set(files
    ${PROJECT_SOURCE_DIR}/latex/README-ctan.md README.md
    ${PROJECT_SOURCE_DIR}/LICENSE LICENSE
    ${PROJECT_SOURCE_DIR}/latex/morvik-doc.tex morvik-doc.tex
    ${PROJECT_SOURCE_DIR}/latex/morvik-example.lot morvik-example.lot
    ${PROJECT_BINARY_DIR}/latex/example.tex example.tex
    ${PROJECT_BINARY_DIR}/latex/example-n.tex example-n.tex
    ${PROJECT_BINARY_DIR}/latex/morvik-doc.pdf morvik-doc.pdf)
  foreach(file ${MORVIK_PACKAGE_FILES})
    list(APPEND files ${PROJECT_SOURCE_DIR}/latex/${file} ${file})
  endforeach()
  string(REPLACE ";" "|" files "${files}")
  add_custom_target(ctan
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DSTAGE=${PROJECT_BINARY_DIR}/ctan
      -DCOPIES=${PROJECT_BINARY_DIR}/latex/_morvik-morvik-doc -DFLS=${PROJECT_BINARY_DIR}/latex/morvik-doc.fls
      -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${PROJECT_BINARY_DIR} -DGIT=${GIT_EXECUTABLE} -DZIP=${ZIP_EXECUTABLE}
      -DOUTPUT=${morvik_ctan} -P ${CMAKE_CURRENT_LIST_DIR}/ctan.cmake
    COMMENT "Packing the LaTeX package for CTAN as ${morvik_ctan}"
    VERBATIM)
  add_dependencies(ctan manual)
elseif(NOT ZIP_EXECUTABLE)
  add_custom_target(ctan
    COMMAND ${CMAKE_COMMAND} -E echo
      "ctan needs zip (Debian: zip), which was not found"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
else()
  add_custom_target(ctan
    COMMAND ${CMAKE_COMMAND} -E echo
      "ctan needs the package's manual as PDF, which this build cannot make: pdflatex was not found (or the build is a cross build)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
