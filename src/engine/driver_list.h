// The interface page's list of driver files: the ".drv" files of the start-up
// directory (the first 20 found, one per driver id) with their home names and
// 80-byte headers in the drv slots, the row chosen, and the driver that was
// installed as "kadenzo.sed". The rules of the page's setting cells, and the
// file work of installing: headers written back, the chosen file renamed to
// "kadenzo.sed" and back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "engine/driver_header.h"

namespace kadenzo {

inline constexpr const char* INSTALLED_DRIVER_FILE = "kadenzo.sed";
inline constexpr const char* DRIVER_FILE_EXTENSION = ".drv";

// The page's state beside the drv slots.
struct DriverList {
    int count = 0;          // listed drivers, 0..20, in drv rows 0..count - 1
    int selected = -1;      // the chosen row, -1 none
    std::string installed;  // home file name of the driver found as "kadenzo.sed", "" none
};

// The home file name a header gives its driver: the home name with ".drv"
// appended; nothing when the home name is empty or could not name a file in
// the directory (a "/" or a control character in it).
std::optional<std::string> home_file_name(const DriverHeader& header);

// Gives an installed "kadenzo.sed" its home name back (replacing a file of
// that name, which is an older copy of the same driver). The home file name,
// or "" when there is no "kadenzo.sed" or its header names no usable file (it
// is then left where it is).
std::string restore_home_name(const std::filesystem::path& dir);

// Empties the list and the drv slots, restores the installed driver's home
// name, and lists the ".drv" files of dir: the first 20 in name order, each
// read by list_driver_file. The installed driver's row is selected.
void scan_driver_list(Context& ctx, DriverList& list, const std::filesystem::path& dir);

// Reads one found file into the next row: `file_start` is up to its first 80
// bytes. Refused (false, list and slots unchanged) when the list is full, the
// bytes are shorter than a header or do not begin with "SEDR", an earlier row
// has the same driver id, or the home name names no usable file. A row whose
// home name is the installed driver's (in any case) becomes the selected one.
bool list_driver_file(Context& ctx, DriverList& list, std::string_view file_name,
                      std::span<const uint8_t> file_start);

// The header of row i, and storing an edited one.
DriverHeader listed_header(const Context& ctx, int row);
void store_listed_header(Context& ctx, int row, const DriverHeader& header);
std::string listed_home_name(const Context& ctx, int row);

// What the setting cells show: IRQ in decimal, base port in hexadecimal, COM
// and LPT in decimal; empty where the interface has no such setting.
std::string irq_text(const DriverHeader& header);
std::string base_port_text(const DriverHeader& header);
std::string com_port_text(const DriverHeader& header);
std::string lpt_port_text(const DriverHeader& header);

// A base port typed in hexadecimal (digits and letters A..F in either case);
// nothing for an empty text or any other character.
std::optional<uint16_t> parse_base_port(std::string_view text);
// COM 1..4 (clamped) with the IRQ and base port that go with it.
void set_com_port(DriverHeader& header, int com);
// "Special..." applies: a synthesizer (melodic or percussion mode) or the
// drivers with ids 5 and 6 (a processor delay).
bool has_special(const DriverHeader& header);
bool is_synth_special(const DriverHeader& header);

// OK, step 1: every listed header written back into the file of its home
// name when that file is a driver file (and holds another header). Each
// write is a save (beside the file, then renamed over it). The home file
// names that could not be written; missing files are skipped silently.
std::vector<std::string> write_back_headers(const Context& ctx, const DriverList& list,
                                            const std::filesystem::path& dir);
// The file of a row's home name holds that row's driver (a driver file with
// the same id): only then is it written back or installed, so a file that
// carries another driver's home name never overwrites or replaces it.
bool home_file_holds_row(const Context& ctx, int row, const std::filesystem::path& dir);
// The selected driver's file renamed to "kadenzo.sed", and back. Every
// rename of these files holds a lock on the folder and never renames over a
// file that another program installed in the meantime: that one first gets
// its home name back, and undoing an install leaves another program's alone.
bool install_listed_driver(const Context& ctx, const DriverList& list,
                           const std::filesystem::path& dir);
bool uninstall_listed_driver(const Context& ctx, const DriverList& list,
                             const std::filesystem::path& dir);
// Cancel: the driver installed when the page opened gets "kadenzo.sed" again.
bool reinstall_driver(const DriverList& list, const std::filesystem::path& dir);
// Quitting from the page: "kadenzo.sed" becomes a copy of the driver
// installed when the page opened, whose own file stays as well.
bool keep_installed_driver(const DriverList& list, const std::filesystem::path& dir);

}  // namespace kadenzo
