# `cmake --install`: the program into bin/, its data (fonts, driver files,
# the synthesizer as kadenzo.sed, kadenzo.ibk, defaults.kdz, kits) into
# share/kadenzo/, where the installed program looks for them, the desktop
# entry, icon and manual page into their XDG and man locations, and the
# README into share/doc/kadenzo/.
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The desktop entry names the installed program by its full path, which is
# known only at install time (--prefix).
install(CODE "
  set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/install/kadenzo.desktop.in\" entry)
  string(REPLACE \"@KADENZO_PROGRAM@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kadenzo\" entry \"\${entry}\")
  message(STATUS \"Installing: \${dir}/kadenzo.desktop\")
  file(WRITE \"\${dir}/kadenzo.desktop\" \"\${entry}\")
")
