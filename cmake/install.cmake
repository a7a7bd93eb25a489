# SPDX-License-Identifier: MIT
# Install rules: the program, its manual page, the LaTeX package and its
# manual (when it was built), where texdoc finds it, and the licence and
# release notes.
# Included from the top-level CMakeLists.txt.  With the default prefix the
# package lands in /usr/local/share/texmf, a tree that TeX searches once its
# file database is refreshed (texhash, or mktexlsr, as root).
include(GNUInstallDirs)

install(TARGETS morvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/morvik.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MORVIK_PACKAGE_PATHS}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/texmf/tex/latex/morvik)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/NEWS.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual PDF exists only when the build made it: pdflatex was found and
# the target manual was built (a build of the target morvik alone does not
# make it).  Without it everything else is installed, with a message.
set(morvik_manual_pdf ${PROJECT_BINARY_DIR}/latex/morvik-doc.pdf)
install(FILES ${morvik_manual_pdf} OPTIONAL
  DESTINATION ${CMAKE_INSTALL_DATADIR}/texmf/doc/latex/morvik)
install(CODE "
  if(NOT EXISTS \"${morvik_manual_pdf}\")
    message(STATUS \"Skipped: the package's manual ${morvik_manual_pdf}, not built \"
      \"(it needs pdflatex at configure time and a build of the target manual)\")
  endif()")
