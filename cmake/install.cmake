# Every install rule. On Linux: the programs, their manual pages, the documents and the
# systemd units, which man/ and packaging/ make. On Windows one folder holds the programs,
# the sysop's guide, the licence and the manuals as text side by side, as a sysop copies
# them into the RA directory.
if(WIN32)
  install(TARGETS hourgate hgsetup hgview RUNTIME DESTINATION .)
  install(FILES ${HG_DOCUMENTS} ${HG_MANUALS} DESTINATION .)
else()
  install(TARGETS hourgate hgsetup hgview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${HG_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${HG_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(packaging/install_units.cmake.in packaging/install_units.cmake @ONLY)
  install(SCRIPT ${PROJECT_BINARY_DIR}/packaging/install_units.cmake)
endif()
