// The file selector's state: the listing of the current directory and where
// the selector sits in its dialog. The operations are in fsel.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/rect.h"

namespace kadenzo::ui {

// Attribute byte of an entry (the directory bit of the DOS attribute).
inline constexpr uint8_t FSEL_FILE = 0x00;
inline constexpr uint8_t FSEL_DIRECTORY = 0x10;

// The most entries a listing holds: its count is a signed 16-bit word.
inline constexpr int kFselMaxEntries = 32767;

struct FselEntry {
    std::string name;     // as stored in the directory, whole
    uint8_t attributes = FSEL_FILE;
    uint64_t size = 0;    // bytes
    uint16_t date = 0;    // DOS date word: year - 1980, month, day
    uint16_t time = 0;    // DOS time word: hours, minutes, seconds / 2
    // Size, date and time are looked up when the row is first shown, so a
    // directory of thousands of files lists quickly; date 0 means unknown.
    bool details_known = false;
};

struct FselState {
    bool allocated = false;          // a listing is held
    std::vector<FselEntry> entries;  // files, then directories
    int first_entry = 0;             // entry shown in row 0
    bool out_of_memory = false;      // the last listing could not be held
    int x = 0, y = 0;                // top-left corner of the list box
    std::span<char> name;            // the dialog's name buffer (with room for the zero)
    std::string mask1, mask2;        // mask2 empty: one mask only
    gfx::Rect name_field;            // where the dialog shows the name
    bool has_name_field = false;
    // A listing with more entries than this is refused as memory shortage.
    int max_entries = kFselMaxEntries;

    int count() const { return static_cast<int>(entries.size()); }
};

}  // namespace kadenzo::ui
