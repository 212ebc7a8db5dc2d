# defaults.kdz in the run directory: the document opened when none is named,
# written by mkdefaults with the program's own save code. It is written again
# only when the tool changes, so a defaults.kdz the user saved over it stays
# until then.
add_executable(mkdefaults ${CMAKE_CURRENT_SOURCE_DIR}/mkdefaults.cpp)
target_link_libraries(mkdefaults PRIVATE kadenzo_formats)
add_custom_command(
  OUTPUT ${KADENZO_RUN_DIR}/defaults.kdz
  COMMAND mkdefaults ${KADENZO_RUN_DIR}
  DEPENDS mkdefaults
  COMMENT "defaults.kdz in ${KADENZO_RUN_DIR}"
  VERBATIM)
add_custom_target(kadenzo_defaults_file DEPENDS ${KADENZO_RUN_DIR}/defaults.kdz)
add_dependencies(kadenzo_run_dir kadenzo_defaults_file)
