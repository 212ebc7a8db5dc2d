// Bringing up the installed interface driver: loading and opening
// "kadenzo.sed" (load_interface), fitting the port settings to the ports the
// interface has (reconfigure_ports), and releasing it at the end of the run.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kadenzo {

struct Context;
struct InterfaceDriver;
class DriverManager;

// Unloads the current driver, scans the start-up directory, the data
// directory and then the search path for driver files, and loads and opens
// the one named "kadenzo" (any case). On success driver_ready = 1 and
// active_driver names its record, the ports are reconfigured and, for a
// synthesizer, the instrument bank "kadenzo.ibk" (from the directory the
// driver was found in) and the Special value are handed over. When nothing opens,
// driver_ready stays 0 (start-up makes it -1 itself) and the manager's
// open_failure says why. start_dir empty = the manager's directory (the settings folder).
void load_interface(Context& ctx, DriverManager& manager, const std::filesystem::path& start_dir = {});

// Drops every port setting that names a port the active interface lacks, then
// announces input and thru again. Nothing without an active driver.
void reconfigure_ports(Context& ctx, DriverManager& manager);

// The record and id of the driver every send goes to; null and 0 while no
// driver is ready.
const InterfaceDriver* active_record(const Context& ctx);
uint16_t active_driver_id(const Context& ctx);

// DRV_INPUT_ON to the active driver with midi_input_callback, its IRQ and
// `input_ports`; what every change of the input port ends with.
int announce_input(Context& ctx, DriverManager& manager);

// Program end and fatal errors: every loaded driver gets DRV_CLOSE (so a
// recording is finished), the table and sing.buf are emptied, no driver is
// ready any more.
void release_interface(Context& ctx, DriverManager& manager);

}  // namespace kadenzo
