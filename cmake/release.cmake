# SPDX-License-Identifier: MIT
# Release targets, included from the top-level CMakeLists.txt:
#   cmake --build build --target dist   build/morvik-VERSION.tar.gz, the
#       source tree of the commit HEAD (git archive), in morvik-VERSION/
#   cmake --build build --target ctan   build/morvik-ctan.zip, the LaTeX
#       package for CTAN: morvik/ with morvik.sty, its manual as PDF and
#       source, the manual's example, README.md and LICENSE
# Neither is part of the default build.

find_program(GIT_EXECUTABLE git)
set(morvik_dist ${PROJECT_BINARY_DIR}/morvik-${PROJECT_VERSION}.tar.gz)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
    -DOUTPUT=${morvik_dist} -DPREFIX=morvik-${PROJECT_VERSION}/
    -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
  COMMENT "Archiving HEAD of ${PROJECT_SOURCE_DIR} as ${morvik_dist}"
  VERBATIM)

set(morvik_ctan ${PROJECT_BINARY_DIR}/morvik-ctan.zip)
if(TARGET manual)
  set(files
    ${PROJECT_SOURCE_DIR}/latex/README-ctan.md README.md
    ${PROJECT_SOURCE_DIR}/LICENSE LICENSE
    ${PROJECT_SOURCE_DIR}/latex/morvik-doc.tex morvik-doc.tex
    ${PROJECT_SOURCE_DIR}/latex/morvik-example.lot morvik-example.lot
    ${PROJECT_BINARY_DIR}/latex/morvik-doc.pdf morvik-doc.pdf)
  foreach(file ${MORVIK_PACKAGE_FILES})
    list(APPEND files ${PROJECT_SOURCE_DIR}/latex/${file} ${file})
  endforeach()
  string(REPLACE ";" "|" files "${files}")
  add_custom_target(ctan
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DSTAGE=${PROJECT_BINARY_DIR}/ctan
      -DOUTPUT=${morvik_ctan} -P ${CMAKE_CURRENT_LIST_DIR}/ctan.cmake
    COMMENT "Packing the LaTeX package for CTAN as ${morvik_ctan}"
    VERBATIM)
  add_dependencies(ctan manual)
else()
  add_custom_target(ctan
    COMMAND ${CMAKE_COMMAND} -E echo
      "ctan needs the package's manual as PDF, which this build cannot make: pdflatex was not found (or the build is a cross build)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
