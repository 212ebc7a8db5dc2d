// Start-up's command line, settings file and debug report.
#include "model/startup_options.h"

#include <cctype>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_access.h"

namespace kadenzo {

namespace {

// One row of the option table. A row matches only when its name is exactly the normalised
// argument, so "-M" and "-M:1" are separate rows. The value goes to one of the two codes.
struct OptionRow {
    std::string_view name;
    bool sets_mouse;  // else the graphics device (or nothing for "-S:4")
    int16_t value;
};

// -1 as the value: accepted, no effect.
constexpr OptionRow kOptions[] = {
    {"-1", true, 1}, {"-2", true, 2}, {"-M", true, 0x10}, {"-M:1", true, 0x11},
    {"-M:2", true, 0x12}, {"-M:D", true, 0x20},
    {"-A", false, 0x80}, {"-A:1", false, 0x80}, {"-A:2", false, 0x81}, {"-A:3", false, 0x82},
    {"-C", false, 0x06}, {"-C:1", false, 0x06}, {"-C:2", false, 0x04},
    {"-D", false, 0x20},
    {"-E", false, 0x210}, {"-E:3", false, 0x210}, {"-E:1", false, 0x200}, {"-E:2", false, 0x220},
    {"-E:4", false, 0x230}, {"-E:5", false, 0x232}, {"-E:6", false, 0x231}, {"-E:7", false, 0x233},
    {"-G", false, 0x02}, {"-H", false, 0x08}, {"-L", false, 0x204}, {"-O", false, 0x4000},
    {"-S", false, 0x100}, {"-S:1", false, 0x100}, {"-S:2", false, 0x101}, {"-S:3", false, 0x102},
    {"-S:4", false, -1}, {"-S:5", false, 0x180},
    {"-T", false, 0x10}, {"-T:1", false, 0x10}, {"-T:2", false, 0x11}, {"-T:3", false, 0x13},
    {"-T:4", false, 0x14},
    {"-U", false, 0x208}, {"-U:1", false, 0x208}, {"-U:2", false, 0x209},
    {"-V", false, 0x400}, {"-V:1", false, 0x400}, {"-V:2", false, 0x401},
    {"-W", false, 0x42}, {"-W:1", false, 0x42}, {"-W:2", false, 0x41}, {"-W:3", false, 0x40},
    {"-X", false, 0x800}, {"-X:1", false, 0x800}, {"-X:2", false, 0x801},
};

// True only when every bit of `bits` is set in `flags`. For example, has(f, 0x200 | 0x008) needs
// both bits, while a plain `flags & bits` would accept either one.
bool has(uint16_t flags, uint16_t bits) { return (flags & bits) == bits; }

}  // namespace

bool has_debug_switch(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "-debug") return true;
    return false;
}

// Only the first character can turn from "/" into "-". For example, "/m:d" becomes "-M:D", which
// matches a row, while "//a" becomes "-/A", which matches none. An empty argument comes back
// empty.
std::string normalise_argument(const std::string& arg) {
    std::string out = arg;
    if (!out.empty() && out[0] == '/') out[0] = '-';
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Searches the table in order and stops at the first row with the same name. Mouse rows write
// mouse_type and every other row writes graphics_device. So "-1 -A:2" sets both codes, while "-A:2
// -G" leaves graphics_device at 0x02.
bool apply_option(const std::string& normalised, DeviceCodes& codes) {
    for (const OptionRow& row : kOptions) {
        if (row.name != normalised) continue;
        if (row.value < 0) return true;
        (row.sets_mouse ? codes.mouse_type : codes.graphics_device) = row.value;
        return true;
    }
    return false;
}

// The rules are tried in order and the first that holds gives the code. For example, 0x210 fails
// both rules of the next line, passes the 0x200 test, has 0x10 in its 0x30 field and gives 0x200,
// even though the later 0x10 rule alone would give 0x10.
std::optional<int16_t> detect_graphics_device(uint16_t f) {
    // This rule needs 0x200 together with either 0x008 or 0x004. The 0x30 field then decides:
    // 0x200 when that field is exactly 0x10, else 0x230. For example, 0x208 has field 0 and gives
    // 0x230.
    if (has(f, 0x200 | 0x008) || has(f, 0x200 | 0x004)) return (f & 0x30) == 0x10 ? 0x200 : 0x230;
    // Reached only when 0x200 is set without 0x008 or 0x004. Here 0x100 is tested before the 0x30
    // field. 0x210 is the fallback, so 0x220, whose field is 0x20, gives 0x210.
    if (has(f, 0x200)) {
        if (has(f, 0x100)) return has(f, 0x10) ? 0x233 : 0x232;
        if ((f & 0x30) == 0x10) return 0x200;
        // A field of 0x30 also needs some bit of 0xC0. So 0x230 alone fails this rule and gives
        // 0x210.
        if ((f & 0x30) == 0x30 && (f & 0xC0) != 0) return 0x230;
        return 0x210;
    }
    // From here on 0x200 is clear. Bit 0x01 only refines the 0x80 and 0x800 rules: 0x81 gives
    // 0x82, while 0x01 by itself matches no rule and gives nothing.
    if (has(f, 0x80)) return has(f, 1) ? 0x82 : 0x80;
    if (has(f, 0x4000)) return 0x4000;
    // 0x04 maps to 0x06, not to itself. It is tested before 0x08, so 0x0C gives 0x06.
    if (has(f, 0x04)) return 0x06;
    if (has(f, 0x08)) return 0x08;
    if (has(f, 0x10)) return has(f, 0x02) ? 0x13 : 0x10;
    if (has(f, 0x400)) return 0x400;
    if (has(f, 0x2000)) return 0x2000;
    if (has(f, 0x100)) return 0x100;
    if (has(f, 0x800)) return has(f, 1) ? 0x801 : 0x800;
    if (has(f, 0x20)) return 0x20;
    if (has(f, 0x40)) return 0x42;
    if (has(f, 0x02)) return 0x02;
    // Nothing when no tested bit is set, for example a flag word of 0 or 0x1000.
    return std::nullopt;
}

namespace {

// Bits of the choices word.
constexpr int kMeasurePerPattern = 0x01;
constexpr int kNoTimebaseMaster = 0x02;

// The choices word, 0 (every choice at its default) when the file ends
// before it or has no magic.
int read_choices(const std::string& path) {
    std::vector<uint8_t> b;
    // Ten bytes are asked for and all ten are needed. A six- or eight-byte file therefore gives 0,
    // which both readers take as every choice on.
    if (read_regular_file(path, 10, b) != ReadStatus::ok || b.size() < 10) return 0;
    if ((b[0] | b[1] << 8) != kSettingsMagic) return 0;
    return b[8] | b[9] << 8;
}

}  // namespace

// Only the first six bytes are checked, so an eight- or ten-byte file still gives its codes. Each
// word is little-endian and cast to int16_t: bytes 0x30 0x02 give 0x230, and 0xFF 0xFF give -1.
std::optional<DeviceCodes> read_settings_file(const std::string& path) {
    // Read without blocking: kadenzo.ini may be anything, a named pipe too.
    std::vector<uint8_t> b;
    if (read_regular_file(path, 6, b) != ReadStatus::ok || b.size() < 6) return std::nullopt;
    if ((b[0] | b[1] << 8) != kSettingsMagic) return std::nullopt;
    DeviceCodes codes;
    codes.mouse_type = static_cast<int16_t>(b[2] | b[3] << 8);
    codes.graphics_device = static_cast<int16_t>(b[4] | b[5] << 8);
    return codes;
}

ClockSync read_clock_sync(const std::string& path) {
    std::vector<uint8_t> b;
    if (read_regular_file(path, 8, b) != ReadStatus::ok || b.size() < 8) return ClockSync::none;
    if ((b[0] | b[1] << 8) != kSettingsMagic) return ClockSync::none;
    // The word at bytes 6 and 7 must equal an enumerator exactly. A six-byte file already failed
    // the length check above and gives none.
    const int word = b[6] | b[7] << 8;
    if (word == static_cast<int>(ClockSync::link)) return ClockSync::link;
    if (word == static_cast<int>(ClockSync::jack)) return ClockSync::jack;
    return ClockSync::none;  // unknown words from a later version: the document's clock
}

// Exact, case-sensitive match: "Link" gives nothing, and "internal" names ClockSync::none.
std::optional<ClockSync> clock_sync_named(const std::string& word) {
    if (word == "internal") return ClockSync::none;
    if (word == "link") return ClockSync::link;
    if (word == "jack") return ClockSync::jack;
    return std::nullopt;
}

// A set bit turns its choice off. So a file without the choices word, or without the magic, yields
// true from this reader and from read_timebase_master.
bool read_share_measures(const std::string& path) { return (read_choices(path) & kMeasurePerPattern) == 0; }

bool read_timebase_master(const std::string& path) { return (read_choices(path) & kNoTimebaseMaster) == 0; }

bool write_settings_file(const std::string& path, const DeviceCodes& codes, ClockSync sync, bool share_measures,
                         bool timebase_master) {
    // Stores the low 16 bits, low byte first. A code of -1 becomes 0xFF 0xFF, which
    // read_settings_file turns back into -1 through its int16_t cast.
    auto word = [](int v, uint8_t* out) {
        out[0] = static_cast<uint8_t>(v & 0xFF);
        out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    // Each choice is stored inverted: true writes 0. With both choices true and sync none, the
    // size below falls to six bytes.
    const int choices = (share_measures ? 0 : kMeasurePerPattern) | (timebase_master ? 0 : kNoTimebaseMaster);
    uint8_t b[10];
    word(kSettingsMagic, b);
    word(codes.mouse_type, b + 2);
    word(codes.graphics_device, b + 4);
    word(static_cast<int>(sync), b + 6);
    word(choices, b + 8);
    // With every choice at its default the file keeps its six bytes, as it
    // always had.
    const std::size_t size = choices != 0 ? 10 : sync != ClockSync::none ? 8 : 6;
    // Only the first `size` bytes of the buffer are written. For example, sync link with default
    // choices writes eight.
    return replace_file_bytes(path, std::span<const uint8_t>(b, size));
}

std::string format_debug_report(const DebugReport& r) {
    char buf[512];
    // Each word prints twice: signed decimal, then its 16-bit pattern, so a mouse_type of -1 shows
    // as " -1 / 0xffff". input_ports goes through int16_t first, so -2 shows as 0xfffe rather than
    // 0xfe.
    int n = std::snprintf(buf, sizeof buf,
                          "Mouse          : %3d / 0x%x\n"
                          "Graphics Card  : %3d / 0x%x\n"
                          "Screen Coords  : %dx%d\n"
                          "Interface Avail: %d\n"
                          "Output   Ports : 0x%x\n"
                          "Input    Ports : 0x%x\n",
                          r.codes.mouse_type, static_cast<unsigned>(static_cast<uint16_t>(r.codes.mouse_type)),
                          r.codes.graphics_device,
                          static_cast<unsigned>(static_cast<uint16_t>(r.codes.graphics_device)), r.screen_width,
                          r.screen_height, r.driver_ready, r.clock_ports,
                          static_cast<unsigned>(static_cast<uint16_t>(int16_t{r.input_ports})));
    std::string out(buf, static_cast<std::size_t>(n));
    // The file name and the priority are appended after the fixed buffer, so their length is not
    // bound by its 512 bytes.
    out += "File Loaded    : " + r.file_name + "\n";
    out += "Memory Avail   : " + std::to_string(r.memory_available) + "\n";
    if (!r.timing_priority.empty()) out += "Timing Prio    : " + r.timing_priority + "\n";
    return out;
}

}  // namespace kadenzo
