# SPDX-License-Identifier: MIT
# Install rules: the program, its manual page, the LaTeX package and its
# manual (when it was built), where texdoc finds it, and the README, the
# release notes, the notes for contributors and the licence.
# Included from the top-level CMakeLists.txt.  The package and its manual go
# into the TeX tree MORVIK_TEXMF_DIR, relative to the prefix unless it is an
# absolute path: by default DATADIR/texmf, with the default prefix
# /usr/local/share/texmf, a tree that TeX searches once its file database
# is refreshed (texhash, or mktexlsr, as root), and with the prefix /usr
# /usr/share/texmf, the tree of TeX packages that a distribution adds.
include(GNUInstallDirs)
# (a STRING, not a PATH: cmake would make a relative path given with -D
# absolute, from the folder it runs in)
set(MORVIK_TEXMF_DIR ${CMAKE_INSTALL_DATADIR}/texmf CACHE STRING
  "The TeX tree that the LaTeX package and its manual are installed into (relative to the prefix, or absolute)")

install(TARGETS morvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/morvik.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MORVIK_PACKAGE_PATHS}
  DESTINATION ${MORVIK_TEXMF_DIR}/tex/latex/morvik)
# The documents, with what their links point to, in the same places
# relative to each other as in the source tree, so that the installed
# README shows its picture and its links lead somewhere.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/bench/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
install(FILES ${PROJECT_SOURCE_DIR}/examples/first-page.png
  ${PROJECT_SOURCE_DIR}/examples/two-column-page.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The manual PDF exists only when the build made it: pdflatex was found and
# the target manual was built (a build of the target morvik alone does not
# make it).  Without it everything else is installed, with a message.
set(morvik_manual_pdf ${PROJECT_BINARY_DIR}/latex/morvik-doc.pdf)
install(FILES ${morvik_manual_pdf} OPTIONAL
  DESTINATION ${MORVIK_TEXMF_DIR}/doc/latex/morvik)
install(CODE "
  if(NOT EXISTS \"${morvik_manual_pdf}\")
    message(STATUS \"Skipped: the package's manual ${morvik_manual_pdf}, not built \"
      \"(it needs pdflatex at configure time and a build of the target manual)\")
  endif()")
