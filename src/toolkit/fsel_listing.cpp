// Reading a directory for the file selector, and the text of its rows.
#include "toolkit/fsel_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

namespace kadenzo::ui {

namespace {

// Folds through unsigned char, because std::tolower on a negative char (a name byte above 127) is
// undefined; non-letters come back unchanged.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Matches the whole name. On a mismatch after a '*', that '*' takes one more character and
// matching starts again after it. For mask "a*c" and name "abbc", the '*' takes nothing, then "b",
// then "bb", and the last 'c' then meets 'c', so the result is true.
bool glob(std::string_view mask, std::string_view name) {
    // Iterative matching with one point to return to after a '*'.
    std::size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || fold(mask[m]) == fold(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // True only when the whole mask is used up; trailing '*'s match nothing, so "abc*" still
    // matches "abc".
    return m == mask.size();
}

// Compares case-folded first and breaks ties byte by byte, so equal-folding names still get a
// fixed order: "Apple" and "apple" fold equal, then 'A' (65) before 'a' (97) puts "Apple" first.
bool name_before(const FselEntry& a, const FselEntry& b) {
    const auto less_folded = [](char x, char y) { return fold(x) < fold(y); };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less_folded))
        return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less_folded))
        return false;
    return a.name < b.name;
}

void set_details(FselEntry& e, const struct stat& st) {
    // Directories get size 0 whatever the file system reports; their row shows " <DIR>" instead.
    e.size = e.attributes == FSEL_DIRECTORY ? 0 : static_cast<uint64_t>(st.st_size);
    e.date = dos_date(st.st_mtime);
    e.time = dos_time(st.st_mtime);
    // Set here so that look_up_details skips an entry whose stat came with the directory read.
    e.details_known = true;
}

FselEntry entry_of(const char* name, uint8_t attributes) {
    FselEntry e;
    e.name = name;
    e.attributes = attributes;
    return e;
}

// "." and ".." are not hidden, so they stay in the listing as directories that can be pressed.
bool hidden(std::string_view name) { return name.size() > 0 && name[0] == '.' && name != "." && name != ".."; }

// What a directory entry is, following symbolic links; false when it is
// neither a regular file nor a directory, or cannot be looked up.
bool look_up(int dir_fd, const struct dirent* d, struct stat& st) {
    // Flag 0 follows symbolic links, so a link to a directory is listed as a directory; a link
    // that leads nowhere fails and is left out.
    return ::fstatat(dir_fd, d->d_name, &st, 0) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

class DirHandle {
public:
    explicit DirHandle(const std::string& dir) : dir_(::opendir(dir.c_str())) {}
    // Closes the stream on every return of read_listing, including the early out-of-memory return
    // and the catch.
    ~DirHandle() {
        if (dir_) ::closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

}  // namespace

bool mask_matches(std::string_view mask, std::string_view name) {
    // Without this shortcut glob would demand a '.', and "*.*" would skip a name such as "README".
    if (mask == "*.*") return true;
    return glob(mask, name);
}

Listing read_listing(const std::string& dir, std::string_view mask1, std::string_view mask2, int max_entries) {
    Listing out;
    DirHandle handle(dir);
    if (!handle.get()) {
        out.status = Listing::Status::unreadable;
        return out;
    }
    // fstatat below resolves names against this descriptor, so each name is looked up in dir, not
    // in the current directory.
    const int fd = ::dirfd(handle.get());
    std::vector<FselEntry> files, dirs;
    try {
        while (const struct dirent* d = ::readdir(handle.get())) {
            const std::string_view name(d->d_name);
            if (hidden(name)) continue;
            // Applied only to files; directories are kept whatever the masks say.
            const bool matches = mask_matches(mask1, name) || (!mask2.empty() && mask_matches(mask2, name));
            if (d->d_type == DT_DIR) {
                dirs.push_back(entry_of(d->d_name, FSEL_DIRECTORY));
            } else if (d->d_type == DT_REG) {
                if (matches) files.push_back(entry_of(d->d_name, FSEL_FILE));
            } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
                // Only a look at the entry itself tells what it is.
                struct stat st;
                // An entry that stat cannot resolve, or a file no mask matches, is skipped; a
                // directory is kept either way.
                if (!look_up(fd, d, st) || (!S_ISDIR(st.st_mode) && !matches)) continue;
                auto& group = S_ISDIR(st.st_mode) ? dirs : files;
                group.push_back(entry_of(d->d_name, S_ISDIR(st.st_mode) ? FSEL_DIRECTORY : FSEL_FILE));
                // The stat is already at hand, so the details are filled in now rather than later
                // by look_up_details.
                set_details(group.back(), st);
            }
            // Checked after each kept entry; std::max makes a negative limit refuse the first one.
            // With max_entries 2, the third kept entry returns out_of_memory with no entries.
            if (files.size() + dirs.size() > static_cast<std::size_t>(std::max(max_entries, 0))) {
                out.status = Listing::Status::out_of_memory;
                return out;
            }
        }
        std::sort(files.begin(), files.end(), name_before);
        std::sort(dirs.begin(), dirs.end(), name_before);
        // Files come first, then directories, each group sorted on its own.
        out.entries = std::move(files);
        out.entries.insert(out.entries.end(), std::make_move_iterator(dirs.begin()),
                           std::make_move_iterator(dirs.end()));
    } catch (const std::bad_alloc&) {
        // Drops anything already moved into entries, so an out-of-memory listing is empty.
        out = Listing{};
        out.status = Listing::Status::out_of_memory;
    }
    return out;
}

void look_up_details(const std::string& dir, FselEntry& e) {
    // Marked known before the stat, so an entry that has gone is not looked up again on every
    // redraw; it keeps size 0 and date 0.
    if (e.details_known) return;
    e.details_known = true;
    struct stat st;
    if (::stat((dir + "/" + e.name).c_str(), &st) == 0) set_details(e, st);
}

uint16_t dos_date(std::time_t t) {
    struct tm tm {};
    // A failed conversion or a moment before 1980 gives 33, the word for 1 January 1980, never 0,
    // which means unknown.
    if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return (1 << 5) | 1;  // 1 January 1980
    // Beyond year field 127 (2107) the word is pinned to 31 December 2107.
    if (tm.tm_year > 207) return static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    // For 15 March 2024: (44 << 9) | (3 << 5) | 15 = 22528 + 96 + 15 = 22639.
    return static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

uint16_t dos_time(std::time_t t) {
    struct tm tm {};
    if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return 0;
    if (tm.tm_year > 207) return static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    // Seconds are kept in 2-second steps; std::min caps a leap second 60 at 59. For 14:35:47: (14
    // << 11) | (35 << 5) | 23 = 28672 + 1120 + 23 = 29815.
    return static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (std::min(tm.tm_sec, 59) / 2));
}

std::string size_text(const FselEntry& e) {
    if (e.attributes == FSEL_DIRECTORY) return " <DIR>";
    // Six columns: bytes, else kilobytes, else megabytes.
    char text[32];
    // Up to 999999 the size prints in bytes; up to 99999 K it is shifted down by 10; above that by
    // 20 and capped at 99999 M, so the text stays six wide.
    if (e.size <= 999999) std::snprintf(text, sizeof text, "%6lu", static_cast<unsigned long>(e.size));
    else if (e.size <= 99999ull * 1024) std::snprintf(text, sizeof text, "%5luK", static_cast<unsigned long>(e.size >> 10));
    else std::snprintf(text, sizeof text, "%5luM", static_cast<unsigned long>(std::min<uint64_t>(e.size >> 20, 99999)));
    return text;
}

std::string date_text(uint16_t date) {
    // Date 0 means the details are not known or the stat failed, so the column is blank.
    if (date == 0) return {};
    // Two-digit year: 22639 gives (44 + 80) % 100 = 24, month 3, day 15, printed " 3-15-24".
    const int year = ((date >> 9) + 80) % 100;
    const int month = (date >> 5) & 15;
    const int day = date & 31;
    char text[32];
    std::snprintf(text, sizeof text, "%2d-%s%d-%02d", month, day < 10 ? "0" : "", day, year);
    return text;
}

std::string time_text(uint16_t time, uint16_t date) {
    // Tested on the date, because time word 0 is a real midnight.
    if (date == 0) return {};
    const int hours = time >> 11;
    const int minutes = (time >> 5) & 63;
    const int hour12 = hours % 12 == 0 ? 12 : hours % 12;
    // 0x5FFF lies just below 12 << 11, so any hour from 12 on is pm. 29815 gives hours 14, minutes
    // 35, printed " 2:35pm"; hour 0 prints as 12am.
    const char* half = time > 0x5FFF ? "pm" : "am";
    char text[32];
    if (minutes < 10) std::snprintf(text, sizeof text, "%2d:0%d%s", hour12, minutes, half);
    else std::snprintf(text, sizeof text, "%2d:%d%s", hour12, minutes, half);
    return text;
}

RowText row_text(const FselEntry& e, int name_chars) {
    // At least one character is kept. A longer name becomes limit - 1 bytes and "~":
    // "symphony.kdz" at 8 gives "symphon~".
    const std::size_t limit = static_cast<std::size_t>(std::max(name_chars, 1));
    RowText r;
    r.name = e.name.size() <= limit ? e.name : e.name.substr(0, limit - 1) + "~";
    r.size = size_text(e);
    r.date = date_text(e.date);
    r.time = time_text(e.time, e.date);
    return r;
}

}  // namespace kadenzo::ui
