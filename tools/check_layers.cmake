# Checks that every #include "dir/file.h" under src/ points down the layers
# of ARCHITECTURE.md: model, formats, engine, toolkit, dialogs, pages, app.
# Usage: cmake -DSRC=<path of src> -P check_layers.cmake
# Fails with one line per include against the direction, and for any file
# that belongs to no unit (a new file or folder must be placed first).
cmake_minimum_required(VERSION 3.25)
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<path of src> -P check_layers.cmake")
endif()

# Units: a name and the paths (relative to src/) that belong to it. The first
# unit whose pattern matches a path owns it, so the narrow patterns come first.
set(units
  base model formats link drivers settings_dialogs playback gfx platform ui_content ui
  file_select file_dialogs score_dialogs pattern_dialogs interface_dialogs
  pattern_page score_page pages interface_page midiload app)
set(unit_base "^core/(file_access|outside_text)\\.")
set(unit_model "^core/|^pattern/pattern_ops\\.|^score/score_ops\\.")
set(unit_formats "^files/(byte_io|document_convert|document_data|document_dump|document_file|document_reader|document_tail_reader|document_writer|kit_file|pattern_access|safe_file|smf_convert|smf_data|smf_import|smf_measures|smf_reader|smf_writer|undo_history)\\.")
# Ableton Link (kadenzo_link): a library of its own beside the drivers, on
# their tempo source interface; only the program opens it.
set(unit_link "^drivers/link_source\\.")
set(unit_drivers "^drivers/")
set(unit_settings_dialogs "^playback/(clock_dialog|loudness_dialog|metronome_dialog|pattern_choice|program_sets_dialog|scalings_dialog|swing_dialog|settings_dialogs)\\.")
set(unit_playback "^playback/")
set(unit_gfx "^gfx/")
set(unit_platform "^platform/")
set(unit_ui_content "^ui/(commands|find_font|menu_ids|menu_rules|menu_tables|menu_track|messages|page|page_dialogs|program_toolkit)\\.")
set(unit_ui "^ui/")
set(unit_file_select "^files/file_select\\.")
set(unit_file_dialogs "^files/")
set(unit_score_dialogs "^score/(measure_edit_strip|score_dialogs)\\.")
set(unit_pattern_dialogs "^pattern/(color_dialogs|copy_pattern_dialog|display_dialogs|edit_strips|kit_dialogs|kit_file_dialogs|kit_set_dialogs|kit_table_dialogs|metric_design|metric_design_dialog|line_info|metric_structure_dialog|name_entry|pattern_dialogs|pattern_grid|pattern_name_dialog)\\.")
set(unit_interface_dialogs "^interface/(control_dialog|driver_value_dialogs|midi_dialogs|midi_port_dialogs)\\.")
set(unit_pattern_page "^pattern/")
set(unit_score_page "^score/")
set(unit_pages "^pages/")
set(unit_interface_page "^interface/")
set(unit_midiload "^midiload/")
set(unit_app "^app/")

# What each unit may include besides itself. Below the dialogs nothing
# names the toolkit; the formats build on the model alone; the engine and the
# toolkit do not know each other; a page never includes another page.
set(engine drivers playback)
set(toolkit gfx platform ui)
set(dialogs ui_content file_select file_dialogs settings_dialogs score_dialogs pattern_dialogs interface_dialogs)
set(below_pages model formats ${engine} ${toolkit} ${dialogs})
set(may_model "")
set(may_formats model)
set(may_drivers "")
set(may_link drivers)
set(may_playback model drivers)
set(may_gfx "")
set(may_platform gfx)
set(may_ui gfx platform)
set(may_ui_content model ${toolkit})
set(may_settings_dialogs model ${engine} ${toolkit} ui_content)
set(may_file_select model ${toolkit} ui_content)
set(may_file_dialogs model formats ${engine} ${toolkit} ui_content file_select)
set(may_score_dialogs model ${toolkit} ui_content)
set(may_interface_dialogs model ${engine} ${toolkit} ui_content)
set(may_pattern_dialogs model formats ${toolkit} ui_content file_select score_dialogs)
foreach(page pattern_page score_page pages interface_page midiload)
  set(may_${page} ${below_pages})
endforeach()
set(may_app ${below_pages} link pattern_page score_page pages interface_page midiload)
# The base (opening and replacing files safely, printing outside text safely)
# names nothing of ours, and every layer may use it: the drivers write WAV
# files through it.
set(may_base "")
foreach(u IN LISTS units)
  if(NOT u STREQUAL "base")
    list(APPEND may_${u} base)
  endif()
endforeach()

# Includes against the direction that are known and not yet undone, as
# "file>header". None today; keep it that way.
set(known_exceptions)

function(unit_of path out)
  foreach(u IN LISTS units)
    if(path MATCHES "${unit_${u}}")
      set(${out} ${u} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.h)
list(SORT files)
set(faults "")
set(checked 0)
foreach(f IN LISTS files)
  unit_of(${f} from)
  if(NOT from)
    list(APPEND faults "src/${f}: belongs to no layer (place it in tools/check_layers.cmake and ARCHITECTURE.md)")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    math(EXPR checked "${checked} + 1")
    unit_of(${header} to)
    if(NOT to OR to STREQUAL from OR to IN_LIST may_${from} OR "${f}>${header}" IN_LIST known_exceptions)
      continue()
    endif()
    list(APPEND faults "src/${f}: includes \"${header}\": ${from} may not include ${to}")
  endforeach()
endforeach()

list(LENGTH files file_count)
if(faults)
  # One unwrapped line per fault, so that editors and tests can match them.
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults fault_count)
  message(FATAL_ERROR "${fault_count} fault(s) against the layers of ARCHITECTURE.md")
endif()
message(STATUS "Layers: ${file_count} files, ${checked} includes, all in the direction of the layers")
