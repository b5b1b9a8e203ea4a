# Every install rule: the programs; on Linux their manual pages, the documents and the
# systemd units too, which man/ and packaging/ make.
install(TARGETS hourgate hgsetup hgview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  install(FILES ${HG_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${HG_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(packaging/install_units.cmake.in packaging/install_units.cmake @ONLY)
  install(SCRIPT ${PROJECT_BINARY_DIR}/packaging/install_units.cmake)
endif()
