# SPDX-License-Identifier: MIT
# Install rules: the program, its manual page, the LaTeX package and its
# manual (when it was built), where texdoc finds it.
# Included from the top-level CMakeLists.txt.  With the default prefix the
# package lands in /usr/local/share/texmf, a tree that TeX searches once its
# file database is refreshed (texhash, or mktexlsr, as root).
include(GNUInstallDirs)

install(TARGETS morvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../man/morvik.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../latex/morvik.sty
  DESTINATION ${CMAKE_INSTALL_DATADIR}/texmf/tex/latex/morvik)
if(TARGET manual)
  install(FILES ${CMAKE_BINARY_DIR}/latex/morvik-doc.pdf
    DESTINATION ${CMAKE_INSTALL_DATADIR}/texmf/doc/latex/morvik)
endif()
