// The command line and the settings file of start-up: normalising arguments,
// the option table of mouse and graphics device codes, detecting the graphics
// device from the adapter's flag word, kadenzo.ini, and the debug report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadenzo {

inline constexpr uint16_t kSettingsMagic = 0xB203;
inline constexpr const char* kSettingsFile = "kadenzo.ini";

struct DeviceCodes {
    int16_t mouse_type = 0;
    int16_t graphics_device = 0;
    bool operator==(const DeviceCodes&) const = default;
};

// "-debug" exactly, compared before normalisation.
bool has_debug_switch(const std::vector<std::string>& args);

// A leading "/" becomes "-", and the whole argument upper case.
std::string normalise_argument(const std::string& arg);

// Applies one normalised argument to the codes; false when it is no option
// (it is then ignored). Later options override earlier ones.
bool apply_option(const std::string& normalised, DeviceCodes& codes);

// The graphics device code for the adapter query's flag word; nothing when no
// rule applies ("Can't Determine Graphics Card Type!").
std::optional<int16_t> detect_graphics_device(uint16_t flags);

// The tempo source that drives the clock beside the document's internal or
// external clock: kept in kadenzo.ini only, so documents stay as they were.
enum class ClockSync : int16_t { none = 0, link = 1, jack = 2 };

// "link", "internal" or "jack" (--sync); nothing for any other word.
std::optional<ClockSync> clock_sync_named(const std::string& word);

// The settings file: the magic and the two codes (6 bytes), then the clock
// sync word, then a word of the program's own choices (bit 0: a MIDI-file
// import gives each measure a pattern of its own; bit 1: Kadenzo is never
// the JACK transport's timebase master), each written only when it or a
// later word is not its default, so that a reader of six bytes reads the
// file as before. The codes when its first word is the magic.
std::optional<DeviceCodes> read_settings_file(const std::string& path);
// The kept clock sync; none when the file has no such word or no magic.
ClockSync read_clock_sync(const std::string& path);
// Whether identical measures of an imported MIDI file share one pattern:
// yes unless the file keeps the choice off.
bool read_share_measures(const std::string& path);
// Whether Kadenzo gives bar, beat and tick as the JACK transport's timebase
// master when no other program is: yes unless the file keeps the choice off.
bool read_timebase_master(const std::string& path);
bool write_settings_file(const std::string& path, const DeviceCodes& codes, ClockSync sync = ClockSync::none,
                         bool share_measures = true, bool timebase_master = true);

// The lines of the debug report "debug.kdz"; words show as 16-bit hex.
struct DebugReport {
    DeviceCodes codes;
    int screen_width = 0;
    int screen_height = 0;
    int driver_ready = 0;
    unsigned clock_ports = 0;
    int8_t input_ports = 0;  // shown as a 16-bit word, widened with its sign
    std::string file_name;
    unsigned long memory_available = 0;
    // The priority of the timing threads; no line when empty.
    std::string timing_priority;
};
std::string format_debug_report(const DebugReport& report);

}  // namespace kadenzo
