// Drum-kit files: the ".kit" text file of a pattern's 20 lines (name,
// channel, key, port) and the older ".tbl" tables (names, channels, keys).
// Files are read as whitespace-separated tokens into plain data first and
// copied into a pattern or the free-standing DrumKit only when all 20 lines
// were read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/context.h"

namespace kadenzo {

inline constexpr int kKitNameChars = 11;

struct KitFileLine {
    std::array<char, 12> name{};
    uint8_t channel = 0;     // 0..15
    uint8_t key = 0;         // 0..127
    uint16_t port_mask = 1;  // one port's bit; only meaningful when the file has ports
};

struct KitFileData {
    std::array<KitFileLine, kLineCount> lines{};
    bool has_ports = false;  // a ".kit" file; an older table carries no ports
};

// Reads a kit file or an older table from bytes. 0 = read; n > 0 = kit line
// n (1..20) could not be read (1 also for an empty file). Ports are clamped
// to 1..port_count (port 1 when port_count is below 1). `out` is written only
// on success.
int parse_kit_file(std::span<const uint8_t> bytes, int port_count, KitFileData& out);

// The ".kit" text of pattern p's lines, with MS-DOS line ends.
std::string write_kit_file(const Pattern& pattern);

// Copies read data into pattern target's lines (names, channels, keys and,
// for a ".kit", port masks), or into the DrumKit when target is -1.
void apply_kit_file(Context& ctx, int target, const KitFileData& data);

// Reads the file named by kit_file_name into pattern target (or the DrumKit
// for -1): 0 loaded; -1 the file cannot be opened; n > 0 kit line n could
// not be read. Nothing changes unless the result is 0. Does not touch
// work_changed.
int kit_load(Context& ctx, int target, int port_count);
// The same from bytes in memory: 0 loaded, n > 0 kit line n not read.
int kit_load_bytes(Context& ctx, int target, std::span<const uint8_t> bytes, int port_count);
// Writes pattern p's kit under kit_file_name: 0 written, 1 cannot create.
// The old file is replaced only once the new one is complete.
int kit_save(Context& ctx, int p);

}  // namespace kadenzo
