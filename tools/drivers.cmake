# The interface driver files, kadenzo.ibk and the installed kadenzo.sed in the
# run directory, written by mkdrivers at every build (it rewrites nothing that
# is already right and keeps settings the user edited). The tool compiles the
# driver-file code itself, so it needs no library of the program.
add_executable(mkdrivers ${CMAKE_CURRENT_SOURCE_DIR}/mkdrivers.cpp
  ${PROJECT_SOURCE_DIR}/src/engine/driver_header.cpp ${PROJECT_SOURCE_DIR}/src/base/file_access.cpp)
target_include_directories(mkdrivers PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_target(kadenzo_driver_files
  COMMAND mkdrivers ${KADENZO_RUN_DIR}
  DEPENDS mkdrivers
  COMMENT "Driver files, kadenzo.ibk and kadenzo.sed in ${KADENZO_RUN_DIR}"
  VERBATIM)
add_dependencies(kadenzo_run_dir kadenzo_driver_files)
