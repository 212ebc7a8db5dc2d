// Driver files: the 80-byte "SEDR" header, the acceptance test, the back-end
// name that follows the header, and the 74-byte InterfaceDriver record built
// for each accepted file. Plain data, read and written field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/driver_slots.h"  // InterfaceDriver, kept in the document area

namespace kadenzo {

constexpr std::size_t DRIVER_HEADER_SIZE = 80;
constexpr std::size_t INTERFACE_DRIVER_SIZE = 74;
constexpr std::size_t DRIVER_NAME_SIZE = 8;
constexpr std::size_t DRIVER_DESCRIPTION_SIZE = 40;

// Values meaning "this setting does not apply to the interface".
constexpr uint16_t NO_BASE_PORT = 0xFFFF;
constexpr uint8_t NO_IRQ = 0xFF;
constexpr uint8_t NO_PORT_NUMBER = 0xFF;  // COM and LPT

// Byte offsets of the header fields in a driver file.
namespace driver_header_offset {
constexpr std::size_t magic = 0;
constexpr std::size_t reserved_4 = 4;
constexpr std::size_t home_name = 6;
constexpr std::size_t kind_flags = 14;
constexpr std::size_t class_flags = 15;
constexpr std::size_t driver_id = 16;
constexpr std::size_t code_length = 18;
constexpr std::size_t reserved_20 = 20;
constexpr std::size_t base_port = 22;
constexpr std::size_t irq = 24;
constexpr std::size_t output_port_count = 25;
constexpr std::size_t input_port_count = 26;
constexpr std::size_t com_port = 27;
constexpr std::size_t lpt_port = 28;
constexpr std::size_t synth_kind = 29;
constexpr std::size_t reserved_30 = 30;
constexpr std::size_t special_value = 32;
constexpr std::size_t reserved_33 = 33;
constexpr std::size_t description = 40;
}  // namespace driver_header_offset
static_assert(driver_header_offset::description + DRIVER_DESCRIPTION_SIZE == DRIVER_HEADER_SIZE);

// Byte offsets of the fields of an InterfaceDriver record: header bytes 6..79
// with the name taken from the file on disk and the code length replaced by
// the memory size the loaded driver needs.
namespace interface_driver_offset {
constexpr std::size_t name = 0;
constexpr std::size_t kind_flags = 8;
constexpr std::size_t class_flags = 9;
constexpr std::size_t driver_id = 10;
constexpr std::size_t memory_size = 12;
constexpr std::size_t reserved_14 = 14;
constexpr std::size_t base_port = 16;
constexpr std::size_t irq = 18;
constexpr std::size_t output_port_count = 19;
constexpr std::size_t input_port_count = 20;
constexpr std::size_t com_port = 21;
constexpr std::size_t lpt_port = 22;
constexpr std::size_t synth_kind = 23;
constexpr std::size_t reserved_24 = 24;
constexpr std::size_t special_value = 26;
constexpr std::size_t reserved_27 = 27;
constexpr std::size_t description = 34;
}  // namespace interface_driver_offset
static_assert(interface_driver_offset::description + DRIVER_DESCRIPTION_SIZE ==
              INTERFACE_DRIVER_SIZE);
static_assert(sizeof(InterfaceDriver::name) == DRIVER_NAME_SIZE &&
              sizeof(InterfaceDriver::description) == DRIVER_DESCRIPTION_SIZE);

// The header at the start of every driver file. Reserved fields are kept so
// that a header read and written back is byte-for-byte the same.
struct DriverHeader {
    std::array<char, 4> magic{'S', 'E', 'D', 'R'};
    uint16_t reserved_4 = 0;
    std::array<char, DRIVER_NAME_SIZE> home_name{};
    uint8_t kind_flags = 0;
    uint8_t class_flags = 0;
    uint16_t driver_id = 0;
    uint16_t code_length = 0;
    uint16_t reserved_20 = 0;
    uint16_t base_port = NO_BASE_PORT;
    uint8_t irq = NO_IRQ;
    uint8_t output_port_count = 0;
    uint8_t input_port_count = 0;
    uint8_t com_port = NO_PORT_NUMBER;
    uint8_t lpt_port = NO_PORT_NUMBER;
    uint8_t synth_kind = 0;
    uint16_t reserved_30 = 0;
    uint8_t special_value = 0;
    std::array<uint8_t, 7> reserved_33{};
    std::array<char, DRIVER_DESCRIPTION_SIZE> description{};

    bool operator==(const DriverHeader&) const = default;
};

// Decoding and encoding, every field in little-endian order.
DriverHeader decode_driver_header(std::span<const uint8_t, DRIVER_HEADER_SIZE> bytes);
std::array<uint8_t, DRIVER_HEADER_SIZE> encode_driver_header(const DriverHeader& header);
InterfaceDriver decode_interface_driver(std::span<const uint8_t, INTERFACE_DRIVER_SIZE> bytes);
std::array<uint8_t, INTERFACE_DRIVER_SIZE> encode_interface_driver(const InterfaceDriver& record);

// The manager's test of a file's first bytes: at least 80 of them, "SEDR",
// one of `kind_bits` set in the kind flags and one of `class_bits` set in the
// class flags (the scan asks for kind bit 0 and class bit 0 or 1).
bool driver_header_accepted(std::span<const uint8_t> file_start, uint8_t kind_bits = 1,
                            uint8_t class_bits = 3);

// The record for an accepted file found on disk under `file_name`.
InterfaceDriver make_interface_driver(const DriverHeader& header, std::string_view file_name);

// Base name of a file as the scan stores it: up to 8 characters, stopping at
// the first ".".
std::string driver_base_name(std::string_view file_name);

// Text of a fixed-size NUL-padded field, up to its first NUL.
template <std::size_t N>
std::string fixed_text(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}

// Stores `text` NUL-padded; false (field unchanged) when it does not fit.
template <std::size_t N>
bool set_fixed_text(std::array<char, N>& field, std::string_view text) {
    if (text.size() > N) return false;
    field.fill('\0');
    for (std::size_t i = 0; i < text.size(); ++i) field[i] = text[i];
    return true;
}

// The back end serving a driver: the code-length bytes after the header
// (those present, at most MAX_BACKEND_NAME of them), up to the first NUL.
constexpr std::size_t MAX_BACKEND_NAME = 64;
std::string driver_backend_name(const DriverHeader& header, std::span<const uint8_t> code);

// Names compared as the file system of old compared them: without regard to case.
bool same_text_any_case(std::string_view a, std::string_view b);

// Names of the regular files in `directory` whose extension is `extension`
// (without the dot) in any case, in name order so that a scan does not depend
// on the order the file system happens to keep. An unreadable directory has none.
std::vector<std::string> files_with_extension(const std::filesystem::path& directory,
                                              std::string_view extension);

// A driver file as the manager loads it.
struct DriverFile {
    DriverHeader header;
    std::string backend_name;
};

// Up to `max_bytes` from the start of a file; nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> read_file_start(const std::filesystem::path& path,
                                                    std::size_t max_bytes);

// Reads a driver file for loading: nothing when the file is missing,
// unreadable, shorter than the header or does not begin with "SEDR". A code
// part shorter than the header says is taken as it is.
std::optional<DriverFile> read_driver_file(const std::filesystem::path& path);

// Writes a whole driver file (header, then the back-end name as its code; the
// code length is set from the name) through a temporary file renamed over the
// target, so a failed write keeps the old file.
bool write_driver_file(const std::filesystem::path& path, const DriverHeader& header,
                       std::string_view backend_name);

// Replaces the first 80 bytes of an existing driver file, only when it begins
// with "SEDR": the whole file is written beside the target and renamed over
// it, so a failure leaves the file as it was. false when it cannot be read,
// is not a driver file (or larger than any driver file), or the write fails.
constexpr std::size_t MAX_DRIVER_FILE_SIZE = DRIVER_HEADER_SIZE + 0xFFFF;
bool write_driver_header(const std::filesystem::path& path, const DriverHeader& header);

}  // namespace kadenzo
