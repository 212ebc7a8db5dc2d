# The two font files of every device size ("qav001?.fnt" user interface,
# "kdz001?.fnt" title), generated from the Lat15 console fonts.
add_executable(mkfont mkfont.cpp)
target_link_libraries(mkfont PRIVATE ZLIB::ZLIB)

set(KADENZO_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Where the console fonts are")
# letter  user-interface font          title font
set(kadenzo_fonts
  "a:Lat15-Fixed13:Lat15-TerminusBold32x16"
  "b:Lat15-VGA8:Lat15-TerminusBold16"
  "c:Lat15-Fixed13:Lat15-TerminusBold28x14"
  "d:Lat15-Fixed18:Lat15-TerminusBold32x16")
set(kadenzo_font_files)
foreach(row IN LISTS kadenzo_fonts)
  string(REPLACE ":" ";" entry "${row}")
  list(GET entry 0 letter)
  list(GET entry 1 ui)
  list(GET entry 2 title)
  foreach(row2 "qav001${letter}.fnt:${ui}" "kdz001${letter}.fnt:${title}")
    string(REPLACE ":" ";" pair "${row2}")
    list(GET pair 0 out)
    list(GET pair 1 src)
    set(src_path ${KADENZO_CONSOLE_FONTS}/${src}.psf.gz)
    if(NOT EXISTS ${src_path})
      message(FATAL_ERROR "Missing console font ${src_path}: install the Debian package console-setup-linux")
    endif()
    add_custom_command(OUTPUT ${KADENZO_RUN_DIR}/${out}
      COMMAND mkfont ${src_path} ${KADENZO_RUN_DIR}/${out}
      DEPENDS mkfont ${src_path}
      COMMENT "Generating font ${out}")
    list(APPEND kadenzo_font_files ${KADENZO_RUN_DIR}/${out})
  endforeach()
endforeach()
add_custom_target(kadenzo_fonts DEPENDS ${kadenzo_font_files})
add_dependencies(kadenzo_run_dir kadenzo_fonts)
