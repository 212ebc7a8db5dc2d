# `cmake --install`: the program into bin/, its data (fonts, driver files,
# the synthesizer as kadenzo.sed, kadenzo.ibk, defaults.kdz, kits) into
# share/kadenzo/, where the installed program looks for them, the desktop
# entry (tools/install/desktop_entry.cmake), the MIME type of Kadenzo
# documents, icon and manual page into their XDG and man locations, and the
# user's guide into share/doc/kadenzo/.
include(GNUInstallDirs)
install(TARGETS kadenzo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(KADENZO_DATA_DEST ${CMAKE_INSTALL_DATADIR}/kadenzo)
install(DIRECTORY ${KADENZO_RUN_DIR}/ DESTINATION ${KADENZO_DATA_DEST}
  FILES_MATCHING PATTERN "*.fnt" PATTERN "*.drv" PATTERN "*.kit" PATTERN "kadenzo.ibk"
  PATTERN "defaults.kdz")
# The run directory's kadenzo.sed is the builder's own choice: a new user
# starts with the synthesizer.
install(FILES ${KADENZO_RUN_DIR}/synth.drv DESTINATION ${KADENZO_DATA_DEST} RENAME kadenzo.sed)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/install/kadenzo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/install/kadenzo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/install/kadenzo-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME kadenzo.xml)
# The user's guide, with the installed paths, as the installed README; the
# repository's README is for building and developing.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/install/user-readme.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME README.md)
install(CODE "
  set(KADENZO_DESKTOP_IN \"${CMAKE_CURRENT_SOURCE_DIR}/install/kadenzo.desktop.in\")
  set(KADENZO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KADENZO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/install/desktop_entry.cmake)
