# Checks that every #include "dir/file.h" under src/ points down the layers
# of ARCHITECTURE.md: base, model, formats, drivers, engine, toolkit, dialogs,
# pages, app.
# Usage: cmake -DSRC=<path of src> -P check_layers.cmake
# Fails with one line per include against the direction, and for any file
# that belongs to no unit (a new file or folder must be placed first).
cmake_minimum_required(VERSION 3.25)
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<path of src> -P check_layers.cmake")
endif()

# Units: one folder under src/, one library. A path's unit is its first
# folder, or its first two under drivers/, dialogs/ and pages/; the layer
# table below says what each may include.
set(backends drivers/monitor drivers/serial drivers/jack drivers/alsa drivers/synth drivers/wavfile)
set(units
  base model formats drivers/core ${backends} drivers/builtin link engine gfx platform toolkit shell
  dialogs/file_select dialogs/files dialogs/settings dialogs/score dialogs/pattern dialogs/interface
  pages/base pages/pattern pages/score pages/librarian pages/notepad pages/interface pages/midiload app)

# What each unit may include besides itself. Below the dialogs nothing
# names the toolkit; the formats build on the model alone; the engine and the
# toolkit do not know each other; a page never includes another page. The
# engine and everything above it know the driver core only: the back ends
# reach them through the registry (drivers/builtin), which only the program
# builds.
set(engine drivers/core engine)
set(toolkit gfx platform toolkit)
set(dialogs shell dialogs/file_select dialogs/files dialogs/settings dialogs/score dialogs/pattern dialogs/interface)
set(pages pages/pattern pages/score pages/librarian pages/notepad pages/interface pages/midiload)
set(below_pages model formats ${engine} ${toolkit} ${dialogs})
set(may_base "")
set(may_model "")
set(may_formats model)
set(may_drivers/core "")
foreach(backend IN LISTS backends)
  set(may_${backend} drivers/core)
endforeach()
# The WAV file back ends render the synthesizer.
set(may_drivers/wavfile drivers/core drivers/synth)
set(may_drivers/builtin drivers/core ${backends})
set(may_link drivers/core)
set(may_engine model drivers/core)
set(may_gfx "")
set(may_platform gfx)
set(may_toolkit gfx platform)
set(may_shell model ${toolkit})
set(may_dialogs/settings model ${engine} ${toolkit} shell)
set(may_dialogs/file_select model ${toolkit} shell)
set(may_dialogs/files model formats ${engine} ${toolkit} shell dialogs/file_select)
set(may_dialogs/score model ${toolkit} shell)
set(may_dialogs/interface model ${engine} ${toolkit} shell)
set(may_dialogs/pattern model formats ${toolkit} shell dialogs/file_select dialogs/score)
# The page base (what the editing pages share) sits under every page.
set(may_pages/base ${below_pages})
foreach(page IN LISTS pages)
  set(may_${page} ${below_pages} pages/base)
endforeach()
# The program builds the registry of back ends and may name one where it
# needs more than the protocol (the JACK transport, the offline render).
set(may_app ${below_pages} ${backends} drivers/builtin link pages/base ${pages})
# The base (opening and replacing files safely) names nothing of ours, and
# every unit may use it: the drivers write WAV files through it.
foreach(u IN LISTS units)
  if(NOT u STREQUAL "base")
    list(APPEND may_${u} base)
  endif()
endforeach()

# Includes against the direction that are known and not yet undone, as
# "file>header". None today; keep it that way.
set(known_exceptions)

function(unit_of path out)
  string(REGEX MATCH "^(drivers|dialogs|pages)/[^/]+/" nested "${path}")
  if(nested)
    string(REGEX REPLACE "/$" "" unit "${nested}")
  else()
    string(REGEX MATCH "^[^/]+/" top "${path}")
    string(REGEX REPLACE "/$" "" unit "${top}")
  endif()
  if(unit IN_LIST units)
    set(${out} ${unit} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.h)
list(SORT files)
set(faults "")
set(checked 0)
foreach(f IN LISTS files)
  unit_of(${f} from)
  if(NOT from)
    list(APPEND faults "src/${f}: belongs to no layer (a new folder is placed in tools/check_layers.cmake and ARCHITECTURE.md)")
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
