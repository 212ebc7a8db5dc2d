// Start-up's arguments, option table, graphics detection, settings file and
// debug report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/startup_options.h"

namespace kadenzo {
namespace {

// has_debug_switch accepts an exact "-debug" anywhere in the arguments, even after a file name; it
// does not match upper-case or slash forms.
TEST(StartupOptions, DebugSwitchIsComparedBeforeNormalising) {
    EXPECT_TRUE(has_debug_switch({"prog", "song.kdz", "-debug"}));
    EXPECT_FALSE(has_debug_switch({"prog", "-DEBUG"}));
    EXPECT_FALSE(has_debug_switch({"prog", "/debug"}));
    DeviceCodes codes;
    // The normalised form is not in the option table either, so the codes stay at their defaults.
    EXPECT_FALSE(apply_option(normalise_argument("-DEBUG"), codes));  // and no option either
    EXPECT_EQ(codes, DeviceCodes{});
}

// A leading '/' becomes '-' and the whole argument is upper-cased; this applies to file names too.
TEST(StartupOptions, NormalisingTurnsSlashToDashAndUpperCases) {
    EXPECT_EQ(normalise_argument("/e:2"), "-E:2");
    EXPECT_EQ(normalise_argument("-m:d"), "-M:D");
    EXPECT_EQ(normalise_argument("song.kdz"), "SONG.KDZ");
    EXPECT_EQ(normalise_argument(""), "");
}

TEST(StartupOptions, OptionTable) {
    struct Row {
        const char* arg;
        // DeviceCodes holds two fields: digit options and the -M forms set the first, the letter
        // options the second.
        DeviceCodes expected;
    } rows[] = {
        {"-1", {1, 0}},       {"-2", {2, 0}},       {"-M", {0x10, 0}},     {"-M:1", {0x11, 0}},
        {"-M:2", {0x12, 0}},  {"-M:D", {0x20, 0}},  {"-A", {0, 0x80}},     {"-A:1", {0, 0x80}},
        {"-A:2", {0, 0x81}},  {"-A:3", {0, 0x82}},  {"-C", {0, 0x06}},     {"-C:1", {0, 0x06}},
        {"-C:2", {0, 0x04}},  {"-D", {0, 0x20}},    {"-E", {0, 0x210}},    {"-E:3", {0, 0x210}},
        {"-E:1", {0, 0x200}}, {"-E:2", {0, 0x220}}, {"-E:4", {0, 0x230}},  {"-E:5", {0, 0x232}},
        {"-E:6", {0, 0x231}}, {"-E:7", {0, 0x233}}, {"-G", {0, 0x02}},     {"-H", {0, 0x08}},
        {"-L", {0, 0x204}},   {"-O", {0, 0x4000}},  {"-S", {0, 0x100}},    {"-S:1", {0, 0x100}},
        {"-S:2", {0, 0x101}}, {"-S:3", {0, 0x102}}, {"-S:4", {0, 0}},      {"-S:5", {0, 0x180}},
        {"-T", {0, 0x10}},    {"-T:1", {0, 0x10}},  {"-T:2", {0, 0x11}},   {"-T:3", {0, 0x13}},
        {"-T:4", {0, 0x14}},  {"-U", {0, 0x208}},   {"-U:1", {0, 0x208}},  {"-U:2", {0, 0x209}},
        {"-V", {0, 0x400}},   {"-V:1", {0, 0x400}}, {"-V:2", {0, 0x401}},  {"-W", {0, 0x42}},
        {"-W:1", {0, 0x42}},  {"-W:2", {0, 0x41}},  {"-W:3", {0, 0x40}},   {"-X", {0, 0x800}},
        {"-X:1", {0, 0x800}}, {"-X:2", {0, 0x801}},
    };
    for (const Row& row : rows) {
        DeviceCodes codes;
        EXPECT_TRUE(apply_option(row.arg, codes)) << row.arg;
        EXPECT_EQ(codes, row.expected) << row.arg;
    }
    DeviceCodes codes;
    // An unknown letter, an unknown sub-number, a bare "-" or a file name each return false and
    // leave the codes untouched.
    for (const char* no_option : {"-Z", "-E:8", "-", "SONG.KDZ", "-M:3"}) EXPECT_FALSE(apply_option(no_option, codes));
    EXPECT_EQ(codes, DeviceCodes{});
}

TEST(StartupOptions, LaterOptionsOverrideEarlierOnes) {
    DeviceCodes codes;
    // Each option overwrites only its own field: "/e:2" sets the second, "-M" the first, "-h"
    // replaces the second with 0x08, and "-2" replaces the first with 2.
    for (const char* arg : {"/e:2", "-M", "-h", "-2"}) apply_option(normalise_argument(arg), codes);
    EXPECT_EQ(codes, (DeviceCodes{2, 0x08}));
    // From defaults the table gives {0, 0} for -S:4; here it returns true yet leaves both fields
    // as they were.
    apply_option("-S:4", codes);  // accepted, changes nothing
    EXPECT_EQ(codes, (DeviceCodes{2, 0x08}));
}

TEST(StartupOptions, GraphicsDetectionTree) {
    struct Row {
        uint16_t flags;
        int expected;  // -1 = not determined
    } rows[] = {
        {0x208, 0x230}, {0x218, 0x200}, {0x204, 0x230}, {0x300, 0x232}, {0x310, 0x233},
        {0x210, 0x200}, {0x270, 0x230}, {0x230, 0x210}, {0x200, 0x210}, {0x081, 0x82},
        {0x080, 0x80},  {0x4000, 0x4000}, {0x004, 0x06}, {0x008, 0x08}, {0x012, 0x13},
        {0x010, 0x10},  {0x400, 0x400}, {0x2000, 0x2000}, {0x100, 0x100}, {0x801, 0x801},
        {0x800, 0x800}, {0x020, 0x20},  {0x040, 0x42},  {0x002, 0x02},  {0x000, -1},
        {0x001, -1},
    };
    for (const Row& row : rows) {
        auto code = detect_graphics_device(row.flags);
        // An empty result from detect_graphics_device is shown as -1; only flags 0 and 0x001 give
        // none.
        EXPECT_EQ(code ? *code : -1, row.expected) << std::hex << row.flags;
    }
}

TEST(StartupOptions, SettingsFileNeedsItsMagic) {
    std::string path = (std::filesystem::temp_directory_path() / "kadenzo-ini-test.ini").string();
    ASSERT_TRUE(write_settings_file(path, {0x20, 0x230}));
    // Write gives six bytes: two magic bytes, then the two codes.
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
    auto codes = read_settings_file(path);
    ASSERT_TRUE(codes);
    EXPECT_EQ(*codes, (DeviceCodes{0x20, 0x230}));

    // The stream is rewritten each time; std::ofstream truncates by default.
    std::ofstream(path, std::ios::binary) << "\x03\xB3\x20\x00\x30\x02";  // magic bytes swapped
    EXPECT_FALSE(read_settings_file(path));
    std::ofstream(path, std::ios::binary) << "\x03\xB2";  // too short
    EXPECT_FALSE(read_settings_file(path));
    // A missing file reads as no codes, the same as a bad one.
    EXPECT_FALSE(read_settings_file(path + ".missing"));
    std::filesystem::remove(path);
}

// The clock sync rides after the six bytes older readers read, and only when
// one is kept; --sync names it.
TEST(StartupOptions, SettingsFileKeepsTheClockSyncAfterTheCodes) {
    std::string path = (std::filesystem::temp_directory_path() / "kadenzo-ini-sync-test.ini").string();
    struct Row {
        ClockSync sync;
        std::uintmax_t size;
    };
    // The sync adds two bytes only when it is not none; the codes read back unchanged in every
    // case.
    for (const Row& row : {Row{ClockSync::none, 6}, Row{ClockSync::link, 8}, Row{ClockSync::jack, 8}}) {
        SCOPED_TRACE(static_cast<int>(row.sync));
        ASSERT_TRUE(write_settings_file(path, {0x11, 0x08}, row.sync));
        EXPECT_EQ(std::filesystem::file_size(path), row.size);
        EXPECT_EQ(read_settings_file(path), (DeviceCodes{0x11, 0x08}));
        EXPECT_EQ(read_clock_sync(path), row.sync);
    }
    // With the magic wrong, the sync word is ignored.
    std::ofstream(path, std::ios::binary).write("\x03\xB3\x20\x00\x30\x02\x01\x00", 8);  // no magic
    EXPECT_EQ(read_clock_sync(path), ClockSync::none);
    // A sync word value that is not recognised reads as none.
    std::ofstream(path, std::ios::binary).write("\x03\xB2\x20\x00\x30\x02\x07\x00", 8);  // a later word
    EXPECT_EQ(read_clock_sync(path), ClockSync::none);
    std::filesystem::remove(path);

    // Names match only exactly and in lower case; "internal" names none, and an unknown name
    // yields an empty result.
    EXPECT_EQ(clock_sync_named("link"), ClockSync::link);
    EXPECT_EQ(clock_sync_named("jack"), ClockSync::jack);
    EXPECT_EQ(clock_sync_named("internal"), ClockSync::none);
    for (const char* bad : {"", "Link", "external", "links"}) EXPECT_FALSE(clock_sync_named(bad)) << bad;
}

// The program's own choices (the import's shared measures, the JACK
// timebase master) ride after the clock sync, written only when one is off;
// files without them (older programs' six and eight bytes) keep both on.
TEST(StartupOptions, SettingsFileKeepsTheProgramsChoicesAfterTheSync) {
    std::string path = (std::filesystem::temp_directory_path() / "kadenzo-ini-share-test.ini").string();
    struct Row {
        ClockSync sync;
        bool share, master;
        std::uintmax_t size;
    };
    // Ten bytes are written whenever either choice is off, with the sync word written even when it
    // is none.
    for (const Row& row : {Row{ClockSync::none, true, true, 6}, Row{ClockSync::link, true, true, 8},
                           Row{ClockSync::none, false, true, 10}, Row{ClockSync::jack, false, true, 10},
                           Row{ClockSync::jack, true, false, 10}, Row{ClockSync::none, false, false, 10}}) {
        // Encodes the row as a three-digit number: sync, then share, then master.
        SCOPED_TRACE(static_cast<int>(row.sync) * 100 + row.share * 10 + row.master);
        ASSERT_TRUE(write_settings_file(path, {0x11, 0x08}, row.sync, row.share, row.master));
        EXPECT_EQ(std::filesystem::file_size(path), row.size);
        EXPECT_EQ(read_settings_file(path), (DeviceCodes{0x11, 0x08}));
        EXPECT_EQ(read_clock_sync(path), row.sync);
        EXPECT_EQ(read_share_measures(path), row.share);
        EXPECT_EQ(read_timebase_master(path), row.master);
    }
    // An eight-byte file has a sync word but no choices word, so both choices read as on.
    std::ofstream(path, std::ios::binary).write("\x03\xB2\x20\x00\x30\x02\x02\x00", 8);
    EXPECT_TRUE(read_share_measures(path));
    EXPECT_TRUE(read_timebase_master(path));
    std::ofstream(path, std::ios::binary).write("\x03\xB2\x20\x00\x30\x02\x02\x00\x03", 9);  // cut in the word
    EXPECT_TRUE(read_share_measures(path));
    EXPECT_TRUE(read_timebase_master(path));
    std::ofstream(path, std::ios::binary).write("\x03\xB3\x20\x00\x30\x02\x00\x00\x03\x00", 10);  // no magic
    EXPECT_TRUE(read_share_measures(path));
    EXPECT_TRUE(read_timebase_master(path));
    EXPECT_TRUE(read_share_measures(path + ".missing"));
    EXPECT_TRUE(read_timebase_master(path + ".missing"));
    std::filesystem::remove(path);
}

// Each line has a fixed label. Mouse and graphics show decimal then hex; the ports are hex only.
TEST(StartupOptions, DebugReportLines) {
    DebugReport r;
    r.codes = {0x20, 0x2000};
    r.screen_width = 720;
    r.screen_height = 348;
    r.driver_ready = -1;
    r.clock_ports = 0x3;
    // Shown as 0xff80, the 16-bit two's complement of -128.
    r.input_ports = -128;
    r.file_name = "defaults.kdz";
    r.memory_available = 123456;
    EXPECT_EQ(format_debug_report(r),
              "Mouse          :  32 / 0x20\n"
              "Graphics Card  : 8192 / 0x2000\n"
              "Screen Coords  : 720x348\n"
              "Interface Avail: -1\n"
              "Output   Ports : 0x3\n"
              "Input    Ports : 0xff80\n"
              "File Loaded    : defaults.kdz\n"
              "Memory Avail   : 123456\n");
}

}  // namespace
}  // namespace kadenzo
