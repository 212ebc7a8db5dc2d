# Run by `cmake --install`: the desktop entry, naming the installed program by
# its full path (known only now, --prefix), and, for an installation straight
# into its place (no DESTDIR, as packages stage theirs), the desktop's MIME and
# application caches brought up to date, so that a .kdz opens in Kadenzo at
# once. Set before it runs: KADENZO_DESKTOP_IN, KADENZO_BINDIR, KADENZO_DATADIR.
set(data "${CMAKE_INSTALL_PREFIX}/${KADENZO_DATADIR}")
set(program "${CMAKE_INSTALL_PREFIX}/${KADENZO_BINDIR}/kadenzo")

# The Exec key's quoting: a path with a reserved character is quoted, and a
# backslash, quote, back quote or dollar in it escaped, twice over (the
# desktop entry's string rule applies before its quoting rule).
string(REPLACE "%" "%%" exec "${program}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\\\"" exec "${exec}")
  string(REPLACE "`" "\\\\`" exec "${exec}")
  string(REPLACE "$" "\\\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

file(READ "${KADENZO_DESKTOP_IN}" entry)
string(REPLACE "@KADENZO_PROGRAM@" "${exec}" entry "${entry}")
set(entry_file "$ENV{DESTDIR}${data}/applications/kadenzo.desktop")
message(STATUS "Installing: ${entry_file}")
file(WRITE "${entry_file}" "${entry}")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(KADENZO_UPDATE_MIME update-mime-database)
  if(KADENZO_UPDATE_MIME)
    execute_process(COMMAND "${KADENZO_UPDATE_MIME}" "${data}/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  find_program(KADENZO_UPDATE_DESKTOP update-desktop-database)
  if(KADENZO_UPDATE_DESKTOP)
    execute_process(COMMAND "${KADENZO_UPDATE_DESKTOP}" "${data}/applications" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
