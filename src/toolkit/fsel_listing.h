// The file selector's listing without any drawing: reading a directory into
// entries (files matching one or two masks, then directories, each group
// sorted), the DOS date and time words, and the text of a row.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/fsel_state.h"

namespace kadenzo::ui {

// A mask such as "*.kdz": '*' any run of characters, '?' any one, letters
// matched without regard to case; "*.*" matches every name.
bool mask_matches(std::string_view mask, std::string_view name);

struct Listing {
    enum class Status { ok, unreadable, out_of_memory };
    Status status = Status::ok;
    std::vector<FselEntry> entries;
};

// Reads directory dir: regular files matching mask1 or (when it is not empty)
// mask2, sorted together; then the subdirectories including "." and "..",
// sorted. Names are ordered without regard to case, then byte by byte. Hidden
// entries (a leading ".") are left out, "." and ".." apart. More than
// max_entries entries count as a memory shortage. Sizes, dates and times are
// left to look_up_details where the directory already says what an entry is.
Listing read_listing(const std::string& dir, std::string_view mask1, std::string_view mask2, int max_entries);
// Fills in the size, date and time of an entry of directory dir (once); an
// entry that has gone since keeps size 0 and date 0.
void look_up_details(const std::string& dir, FselEntry& e);

// The DOS date word (year - 1980, month, day) and time word (hours, minutes,
// seconds / 2) of a moment in local time, kept within 1980..2107.
uint16_t dos_date(std::time_t t);
uint16_t dos_time(std::time_t t);

struct RowText {
    std::string name, size, date, time;
};
// A row's columns: the name cut to name_chars (a cut name ends in "~"),
// " <DIR>" or the size, the date as month-day-year and the time on a
// 12-hour clock with am or pm (both empty when the date is unknown).
RowText row_text(const FselEntry& e, int name_chars);
// The columns one by one: " <DIR>" or the size in six columns (bytes up to
// 999999, then kilobytes "K", then megabytes "M"); "%2d-%02d-%02d" month,
// day and two-digit year; "%2d:%02d" and "am" or "pm".
std::string size_text(const FselEntry& e);
std::string date_text(uint16_t date);
std::string time_text(uint16_t time, uint16_t date);

}  // namespace kadenzo::ui
