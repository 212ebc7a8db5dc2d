// Records of the interface drivers: the 20 slots the configuration page lists,
// the 50 records a driver scan fills, and whether and which driver is open.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kadenzo {

inline constexpr int kDriverSlots = 20;
inline constexpr int kDriverRecords = 50;
inline constexpr int kDriverHeaderSize = 80;

// One accepted driver file as a scan found it: bytes 6..79 of its header with
// the name taken from the file on disk and the code length turned into the
// memory size. Offsets in the comments are those of the 74-byte record.
struct InterfaceDriver {
    std::array<char, 8> name{};          // 0: base name on disk, NUL-padded
    uint8_t kind_flags = 0;              // 8
    uint8_t class_flags = 0;             // 9
    uint16_t driver_id = 0;              // 10: 0 marks an empty record
    uint16_t memory_size = 0;            // 12: code length + 16
    std::array<uint8_t, 2> reserved_14{};  // 14: header bytes 20..21
    uint16_t base_port = 0;              // 16
    uint8_t irq = 0;                     // 18
    uint8_t output_port_count = 0;       // 19
    uint8_t input_port_count = 0;        // 20
    uint8_t com_port = 0;                // 21
    uint8_t lpt_port = 0;                // 22
    uint8_t synth_kind = 0;              // 23
    std::array<uint8_t, 2> reserved_24{};  // 24
    uint8_t special_value = 0;           // 26
    std::array<uint8_t, 7> reserved_27{};  // 27
    std::array<char, 40> description{};  // 34
};

struct DriverSlots {
    std::vector<std::array<char, 13>> dos_fname;    // file name as found on disk
    std::vector<std::array<char, 13>> orig_fname;   // home name + ".drv"
    std::vector<std::array<uint8_t, kDriverHeaderSize>> header;  // raw DriverHeader
    std::array<InterfaceDriver, kDriverRecords> records{};
    int16_t driver_ready = 0;    // 1 open, 0 none, -1 none could be loaded at start-up
    int16_t active_driver = -1;  // index into records, -1 = none
};

}  // namespace kadenzo
