# Installing and packaging both programs.
#
# On Linux the programs go to bin/, their manual pages to share/man/man1/
# and a user's README, the copyright, the changelog and the example files to
# share/doc/maptext-tools/; CPack makes a .deb of that (preset `deb`). For
# Windows everything lies in one folder, README.txt, LICENSE.txt and
# examples\ beside Tarsel.exe and Vennick.exe, and CPack makes a .zip of it
# (preset `zip`).
set(MAPTEXT_PACKAGE maptext-tools)
set(MAPTEXT_EXAMPLES examples/table.txt examples/map.txt)
# The page, which the web preset builds; the packages ship it beside the
# programs when it is there (.ci/run builds it first).
set(MAPTEXT_PAGE "${PROJECT_SOURCE_DIR}/build/web/maptext-tools.html" CACHE FILEPATH
    "The page of the programs, maptext-tools.html, to ship beside them")

if(WIN32)
  install(TARGETS Tarsel Vennick RUNTIME DESTINATION .)
  # The README for a Windows user; Notepad of old shows a text file whole
  # only with CR LF line ends.
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  install(FILES ${MAPTEXT_EXAMPLES} DESTINATION examples)
  if(EXISTS "${MAPTEXT_PAGE}")
    install(FILES "${MAPTEXT_PAGE}" DESTINATION .)
  endif()
else()
  set(CMAKE_INSTALL_DOCDIR "share/doc/${MAPTEXT_PACKAGE}" CACHE PATH
      "Documentation root (DATAROOTDIR/doc/${MAPTEXT_PACKAGE})")
  include(GNUInstallDirs)
  # Debian wants the manual pages and the changelog compressed with
  # `gzip -9n` (no name, no time stamp), and command names in lower case:
  # tarsel and vennick are links to the programs and their manual pages.
  find_program(MAPTEXT_GZIP gzip REQUIRED)
  set(packaged ${CMAKE_BINARY_DIR}/packaged)
  set(compressed "")
  foreach(source man/Tarsel.1 man/Vennick.1 packaging/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(
      OUTPUT ${packaged}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}
      COMMAND ${MAPTEXT_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${packaged}/${name}.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND compressed ${packaged}/${name}.gz)
  endforeach()
  add_custom_target(packaged_files ALL DEPENDS ${compressed})
  file(MAKE_DIRECTORY ${packaged})
  file(CREATE_LINK Tarsel ${packaged}/tarsel SYMBOLIC)
  file(CREATE_LINK Vennick ${packaged}/vennick SYMBOLIC)
  file(CREATE_LINK Tarsel.1.gz ${packaged}/tarsel.1.gz SYMBOLIC)
  file(CREATE_LINK Vennick.1.gz ${packaged}/vennick.1.gz SYMBOLIC)

  install(TARGETS Tarsel Vennick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaged}/tarsel ${packaged}/vennick DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaged}/Tarsel.1.gz ${packaged}/Vennick.1.gz
                ${packaged}/tarsel.1.gz ${packaged}/vennick.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The README of the package is for a user of the programs, not the
  # source tree's.
  install(FILES packaging/deb-README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
  install(FILES packaging/copyright ${packaged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${MAPTEXT_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  if(EXISTS "${MAPTEXT_PAGE}")
    install(FILES "${MAPTEXT_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/${MAPTEXT_PACKAGE})
  endif()
endif()

set(CPACK_PACKAGE_NAME ${MAPTEXT_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Tarsel and Vennick developers")
# A role address, not a person.
set(CPACK_PACKAGE_CONTACT "The Tarsel and Vennick developers <maptext-tools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert map text files from CC3 to CC2 and rescale their elevations")
# Debian shows the description as it stands: lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [=[
Two console programs for people who make and port maps of Close Combat.
They work on the plain-text map files, map.txt, in which a map's terrain
elements and their elevations are listed; the graphics are not touched.
 * Tarsel (also tarsel) converts a map text file of the CC3 layout, also
   used by CC4 and CC5, into the CC2 layout, translating every terrain
   element code through a translation table that the user writes.
 * Vennick (also vennick) maps every elevation of a map text file linearly
   onto a new range that the user types.
Both ask for what they need at the console, or read the answers from a
script, and write their results under fixed names; or they take the
files and the range on the command line and work through many maps at
once, each result into a folder under its map's name. Tarsel also drafts
a translation table from the codes that the maps use.]=])
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/packaging/deb-README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
