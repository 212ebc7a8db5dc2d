// The selector's listing without drawing: masks, order, the hidden and the
// unusual entries, and the text of a row.
#include "toolkit/fsel_listing.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "fsel_test_util.h"

namespace kadenzo::ui::test {
namespace {

// The cases fix the rules: '*' matches any run, even an empty one or one across dots, so "*.*"
// matches a name without a dot; '?' matches exactly one character, so "s?ng" rejects "sng"; case
// is ignored; and the mask must cover the whole name, so "song.kdz.bak" fails "*.kdz".
TEST(MaskMatches, DosStyleMasksWithoutRegardToCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.kdz", "song.kdz", true},      {"*.kdz", "SONG.KDZ", true},   {"*.KDZ", "Song.kdz", true},
        {"*.kdz", "song.kdz.bak", false}, {"*.kdz", "kdz", false},       {"*.kdz", ".kdz", true},
        {"*.*", "README", true},          {"*.*", "a.b.c", true},        {"s?ng.*", "SONG.MID", true},
        {"s?ng.*", "sng.mid", false},     {"*", "", true},               {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},       {"*.mid", "drums.smf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(mask_matches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

TEST(RowText, ColumnsOfARow) {
    struct Case {
        uint8_t attributes;
        uint64_t size;
        uint16_t date, time;
        const char *size_text, *date_text, *time_text;
    };
    // Packs a DOS date: years since 1980 from bit 9 up, month in bits 5 to 8, day in bits 0 to 4;
    // 1994-12-25 gives (14 << 9) | (12 << 5) | 25.
    const auto date = [](int year, int month, int day) {
        return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    };
    // Packs a DOS time: hour from bit 11, minute from bit 5, and the two-second field left at 0.
    const auto time = [](int h, int m) { return static_cast<uint16_t>((h << 11) | (m << 5)); };
    // The size column is six wide: up to 999999 it shows bytes, 1000000 shows 976K (1000000 / 1024
    // = 976.56, cut down), 5 GiB shows 5120M, and a directory shows <DIR>. The date is
    // month-day-year with a space-padded month; the time is 12-hour, so hour 0 is 12am and hour 12
    // is 12pm.
    const Case cases[] = {
        {FSEL_FILE, 0, date(1994, 12, 25), time(0, 5), "     0", "12-25-94", "12:05am"},
        {FSEL_FILE, 999999, date(2024, 3, 5), time(13, 45), "999999", " 3-05-24", " 1:45pm"},
        {FSEL_FILE, 1000000, date(2000, 1, 1), time(12, 0), "  976K", " 1-01-00", "12:00pm"},
        {FSEL_FILE, 5ull << 30, date(2009, 10, 31), time(9, 7), " 5120M", "10-31-09", " 9:07am"},
        {FSEL_DIRECTORY, 4096, date(1980, 1, 1), time(23, 59), " <DIR>", " 1-01-80", "11:59pm"},
    };
    for (const Case& c : cases) {
        FselEntry e;
        e.name = "x";
        e.attributes = c.attributes;
        e.size = c.size;
        e.date = c.date;
        e.time = c.time;
        // 13 is the width of the name column; these cases check only the other three columns.
        const RowText t = row_text(e, 13);
        EXPECT_EQ(t.size, c.size_text);
        EXPECT_EQ(t.date, c.date_text);
        EXPECT_EQ(t.time, c.time_text);
    }
}

// A name longer than the width keeps its first 12 characters and ends in '~'; one of exactly 13
// characters is kept whole.
TEST(RowText, LongNamesAreCutWithAMark) {
    FselEntry e;
    e.name = "a_very_long_pattern_name.kdz";
    EXPECT_EQ(row_text(e, 13).name, "a_very_long_~");
    e.name = "exactly13.kdz";
    EXPECT_EQ(row_text(e, 13).name, "exactly13.kdz");
}

// tm_year 124 is 2024 and tm_mon 2 is March, so the year field is 2024 - 1980 = 44. The seconds
// field holds 11 / 2 = 5 because DOS time counts two-second steps. tm_isdst -1 lets mktime choose
// daylight saving, so the local hour stays 13.
TEST(DosDateTime, LocalTimeKeptWithin1980And2107) {
    struct tm tm {};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 11;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    EXPECT_EQ(dos_date(t), (44 << 9) | (3 << 5) | 5);
    EXPECT_EQ(dos_time(t), (13 << 11) | (45 << 5) | 5);
    // Time 0 falls before 1980, so the date becomes 1980-01-01 and the time 0.
    EXPECT_EQ(dos_date(0), (0 << 9) | (1 << 5) | 1);  // 1970 is before the DOS epoch
    EXPECT_EQ(dos_time(0), 0);
}

class ListingTest : public FselTest {};

// Files matching either mask are sorted together without regard to case, and a link to a matching
// file counts as a file. The hidden file, the broken link, the fifo and names matching neither
// mask are left out. After the files come "." and "..", then every directory, mask or not, sorted
// without regard to case, except the hidden ".git".
TEST_F(ListingTest, FilesOfBothMasksSortedTogetherThenDirectories) {
    for (const char* f : {"b.KDZ", "A.kdz", "c.txt", "d.mid", "E.MID", ".hidden.kdz", "song.kdz.bak"}) make_file(f);
    for (const char* d : {"zeta", "Alpha", ".git", "x.kdz"}) std::filesystem::create_directory(d);
    std::filesystem::create_symlink("A.kdz", "link.kdz");
    std::filesystem::create_symlink("nowhere.kdz", "broken.kdz");
    ::mkfifo("pipe.kdz", 0600);
    const Listing two = read_listing(".", "*.kdz", "*.mid", kFselMaxEntries);
    ASSERT_EQ(two.status, Listing::Status::ok);
    std::vector<std::string> got;
    for (const FselEntry& e : two.entries) got.push_back(e.name);
    EXPECT_EQ(got, (std::vector<std::string>{"A.kdz", "b.KDZ", "d.mid", "E.MID", "link.kdz", ".", "..", "Alpha",
                                             "x.kdz", "zeta"}));
    EXPECT_EQ(two.entries[0].attributes, FSEL_FILE);
    EXPECT_EQ(two.entries[5].attributes, FSEL_DIRECTORY);
    // An empty second mask adds no files, so only the .kdz files remain, followed by the same
    // directories.
    const Listing one = read_listing(".", "*.kdz", "", kFselMaxEntries);
    got.clear();
    for (const FselEntry& e : one.entries) got.push_back(e.name);
    EXPECT_EQ(got, (std::vector<std::string>{"A.kdz", "b.KDZ", "link.kdz", ".", "..", "Alpha", "x.kdz", "zeta"}));
}

TEST_F(ListingTest, SizesAndDatesComeFromTheFile) {
    make_file("song.kdz", 1234);
    // UTIME_OMIT leaves the access time alone and sets only the modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {946728000, 0}};  // 2000-01-01 12:00 UTC
    ::utimensat(AT_FDCWD, "song.kdz", times, 0);
    std::filesystem::create_directory("sub");
    make_file("sub/gone.kdz");
    // The three entries are gone.kdz, "." and "..". Details are read only when look_up_details is
    // called; a file removed before that still gets details_known set, but its date stays 0 and
    // row_text shows an empty date.
    Listing l = read_listing("sub", "*.kdz", "", kFselMaxEntries);
    ASSERT_EQ(l.entries.size(), 3u);
    std::filesystem::remove("sub/gone.kdz");
    look_up_details("sub", l.entries[0]);
    EXPECT_TRUE(l.entries[0].details_known);
    EXPECT_EQ(l.entries[0].date, 0);  // gone before it was shown: no date
    EXPECT_EQ(row_text(l.entries[0], 13).date, "");
    // Renaming keeps the modification time set above, so the size and date read afterwards are
    // those of the original file.
    std::filesystem::rename("song.kdz", "sub/song.kdz");
    l = read_listing("sub", "*.kdz", "", kFselMaxEntries);
    ASSERT_EQ(l.entries[0].name, "song.kdz");
    look_up_details("sub", l.entries[0]);
    EXPECT_EQ(l.entries[0].size, 1234u);
    EXPECT_EQ(l.entries[0].date, dos_date(946728000));
    EXPECT_EQ(l.entries[0].time, dos_time(946728000));
}

// The limit counts "." and ".." too: three files plus two makes five, so a limit of 4 reports
// out_of_memory and a limit of 5 fits. A directory that cannot be opened reports unreadable and
// has no entries.
TEST_F(ListingTest, TooManyEntriesOrAnUnreadableDirectory) {
    for (const char* f : {"a.kdz", "b.kdz", "c.kdz"}) make_file(f);
    EXPECT_EQ(read_listing(".", "*.kdz", "", 4).status, Listing::Status::out_of_memory);  // 3 files, ".", ".."
    EXPECT_EQ(read_listing(".", "*.kdz", "", 5).status, Listing::Status::ok);
    const Listing missing = read_listing("no_such_dir", "*.kdz", "", kFselMaxEntries);
    EXPECT_EQ(missing.status, Listing::Status::unreadable);
    EXPECT_TRUE(missing.entries.empty());
}

}  // namespace
}  // namespace kadenzo::ui::test
