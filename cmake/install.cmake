# Installing and packaging both programs.
#
# On Linux the programs go to bin/, their manual pages to share/man/man1/
# and the README and the example files to share/doc/maptext-tools/; CPack
# makes a .deb of that (preset `deb`). For Windows everything lies in one
# folder, README.txt and examples\ beside Tarsel.exe and Vennick.exe, and
# CPack makes a .zip of it (preset `zip`).
set(MAPTEXT_PACKAGE maptext-tools)
set(MAPTEXT_EXAMPLES examples/table.txt examples/map.txt)

if(WIN32)
  install(TARGETS Tarsel Vennick RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION . RENAME README.txt)
  install(FILES ${MAPTEXT_EXAMPLES} DESTINATION examples)
else()
  set(CMAKE_INSTALL_DOCDIR "share/doc/${MAPTEXT_PACKAGE}" CACHE PATH
      "Documentation root (DATAROOTDIR/doc/${MAPTEXT_PACKAGE})")
  include(GNUInstallDirs)
  install(TARGETS Tarsel Vennick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/Tarsel.1 man/Vennick.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${MAPTEXT_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(CPACK_PACKAGE_NAME ${MAPTEXT_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Tarsel and Vennick developers")
set(CPACK_PACKAGE_CONTACT "The Tarsel and Vennick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tarsel and Vennick: convert the map text files of Close Combat maps and rescale their elevations")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarsel converts a map text file of the CC3 layout into the CC2 layout through a translation table that the user writes. Vennick maps every elevation of a map text file linearly onto a new range. Both are console programs that ask for what they need.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
