// The serial device under the "serial" back end: which device a COM port is,
// and opening it raw at the MIDI rate of 31250 baud.
#pragma once

#include <optional>
#include <string>

namespace kadenzo::drivers {

constexpr int MIDI_BAUD = 31250;

// The COM port (1..4) at a PC serial base port (0x3F8, 0x2F8, 0x3E8, 0x2E8);
// nothing for any other address.
std::optional<int> com_port_at(int base_port);

// COM n is /dev/ttyS(n-1).
std::string com_device(int com_port);

// Opens `path` for reading and writing without becoming its controlling
// terminal, non-blocking, raw 8N1 at 31250 baud (a custom speed through
// termios2); a pseudo-terminal takes the speed as any other setting. Returns
// the descriptor, or -1 with `error` set.
int open_midi_serial(const std::string& path, std::string& error);

}  // namespace kadenzo::drivers
