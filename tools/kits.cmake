# The drum-kit files of the run directory, written by mkkits with the
# program's own kit writer. Written again only when the tool changes.
add_executable(mkkits ${CMAKE_CURRENT_SOURCE_DIR}/mkkits.cpp)
target_link_libraries(mkkits PRIVATE kadenzo_formats)
set(kadenzo_kit_files gm.kit rock.kit electro.kit latin.kit)
list(TRANSFORM kadenzo_kit_files PREPEND ${KADENZO_RUN_DIR}/)
add_custom_command(
  OUTPUT ${kadenzo_kit_files}
  COMMAND mkkits ${KADENZO_RUN_DIR}
  DEPENDS mkkits
  COMMENT "Drum kits in ${KADENZO_RUN_DIR}"
  VERBATIM)
add_custom_target(kadenzo_kit_files DEPENDS ${kadenzo_kit_files})
add_dependencies(kadenzo_run_dir kadenzo_kit_files)
