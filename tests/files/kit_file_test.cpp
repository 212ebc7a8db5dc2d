// Drum-kit files: the text the writer produces, the token reader of ".kit"
// files and older ".tbl" tables (comments, bracketed names, clamped numbers,
// the line at which a damaged file fails), and loading and saving through
// the kit file name with nothing changed when a file is refused.
#include "formats/kit_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "files_test_util.h"

namespace kadenzo {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A kit file of `count` lines after the marker: the first one given, the
// others "[Line] 10 40 1".
std::string kit_text(const std::string& first_line, int count = kLineCount) {
    std::string text = "*KADENZO2*\n\n{ Name Chan Key Port }\n";
    for (int i = 0; i < count; ++i) text += (i == 0 ? first_line : "[Line] 10 40 1") + "\n";
    return text;
}

void set_name(PatternLine& line, const char* name) {
    line.name.fill('\0');
    std::strncpy(line.name.data(), name, line.name.size() - 1);
}

TEST(KitFileTest, WriterLaysOutTheMarkerHeadingAndFixedColumns) {
    Pattern pattern;
    set_name(pattern.lines[0], "Kick");
    pattern.lines[0].channel = 9;
    pattern.lines[0].key = 36;
    pattern.lines[0].port_mask = 1;
    set_name(pattern.lines[1], "Eleven char");
    pattern.lines[1].key = 71;
    pattern.lines[1].port_mask = 0;  // no port: written as 0
    const std::string text = write_kit_file(pattern);
    const std::string head = "*KADENZO2*\r\n\r\n{ Name         Chan  Key  Port }\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string line0 = "[Kick]" + std::string(8, ' ') + "  10    36    1\r\n";
    const std::string line1 = "[Eleven char] " + std::string("   1    71    0\r\n");
    EXPECT_EQ(text.substr(head.size(), line0.size() + line1.size()), line0 + line1);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");  // the closing empty line
}

// Saving and loading gives back names (up to 11 characters), channels, keys
// and the first port of each line; further port bits are lost.
TEST(KitFileTest, SaveAndLoadKeepNamesChannelsKeysAndTheFirstPort) {
    test::ScratchDir dir;
    auto ctx = test::make_context();
    Pattern& from = ctx->patterns[3];
    for (int i = 0; i < kLineCount; ++i) {
        set_name(from.lines[i], i % 2 ? "Tom Tom Low" : "Hat");
        from.lines[i].channel = static_cast<uint8_t>(i % 16);
        from.lines[i].key = static_cast<int8_t>(100 + i);
        from.lines[i].port_mask = static_cast<uint16_t>(0b0110 << (i % 4));
    }
    std::strcpy(ctx->settings.kit_file_name.data(), "drums.kit");
    ASSERT_EQ(kit_save(*ctx, 3), 0);
    ctx->settings.work_changed = 0;
    ASSERT_EQ(kit_load(*ctx, 9, 8), 0);
    for (int i = 0; i < kLineCount; ++i) {
        const PatternLine& a = from.lines[i];
        const PatternLine& b = ctx->patterns[9].lines[i];
        EXPECT_STREQ(b.name.data(), a.name.data()) << i;
        EXPECT_EQ(b.channel, a.channel) << i;
        EXPECT_EQ(b.key, a.key) << i;
        EXPECT_EQ(b.port_mask, 0b0010 << (i % 4)) << i;
    }
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

// A name with a bracket inside would make the saved file unreadable: the
// writer leaves the brackets out.
TEST(KitFileTest, BracketsInANameAreLeftOutSoTheFileLoads) {
    test::ScratchDir dir;
    auto ctx = test::make_context();
    set_name(ctx->patterns[0].lines[4], "Hat[o]p");
    std::strcpy(ctx->settings.kit_file_name.data(), "b.kit");
    ASSERT_EQ(kit_save(*ctx, 0), 0);
    ASSERT_EQ(kit_load(*ctx, 1, 1), 0);
    EXPECT_STREQ(ctx->patterns[1].lines[4].name.data(), "Hatop");
}

struct ReadCase {
    const char* what;
    std::string text;
    int port_count;
    int result;           // 0 read, n failed at kit line n
    const char* name;     // line 1, when read
    int channel, key, port_mask;
};

class KitReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(KitReadTest, ReadsOrRefuses) {
    const ReadCase& c = GetParam();
    KitFileData data;
    data.lines[0].channel = 99;  // untouched unless read
    const std::vector<uint8_t> bytes = bytes_of(c.text);
    ASSERT_EQ(parse_kit_file(bytes, c.port_count, data), c.result);
    if (c.result != 0) {
        EXPECT_EQ(data.lines[0].channel, 99);
        return;
    }
    EXPECT_STREQ(data.lines[0].name.data(), c.name);
    EXPECT_EQ(data.lines[0].channel, c.channel);
    EXPECT_EQ(data.lines[0].key, c.key);
    if (data.has_ports) {
        EXPECT_EQ(data.lines[0].port_mask, c.port_mask);
    }
}

std::string table_text(const std::string& first_entry) {
    std::string text = first_entry + "\n";
    for (int i = 1; i < kLineCount; ++i) text += "\"Tom\" 10 45 64 5\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(Cases, KitReadTest, ::testing::Values(
    ReadCase{"plain", kit_text("[Kick] 10 36 2"), 8, 0, "Kick", 9, 36, 0b10},
    ReadCase{"several spaces", kit_text("[Big    Kick   Dr] 1 36 1"), 8, 0, "Big Kick Dr", 0, 36, 1},
    ReadCase{"bracketed space", kit_text("[ ] 1 36 1"), 8, 0, ".", 0, 36, 1},
    ReadCase{"empty brackets", kit_text("[] 1 36 1"), 8, 0, ".", 0, 36, 1},
    ReadCase{"cut at 11", kit_text("[Very long name here] 1 36 1"), 8, 0, "Very long n", 0, 36, 1},
    ReadCase{"space at 10 stays", kit_text("[abcdefghij klm] 1 36 1"), 8, 0, "abcdefghij ", 0, 36, 1},
    ReadCase{"behind the bracket", kit_text("[Kick]er 1 36 1"), 8, 0, "Kicker", 0, 36, 1},
    ReadCase{"bracket opens a token", kit_text("[Big [Kick] 1 36 1"), 8, 0, "Big Kick", 0, 36, 1},
    ReadCase{"bracket inside", kit_text("[Bi[g] 1 36 1"), 8, 1, nullptr, 0, 0, 0},
    ReadCase{"nested comments", kit_text("{ a {b} { c { d } } e } {x} [Kick] 1 36 1"), 8, 0, "Kick", 0, 36, 1},
    ReadCase{"channel 0 and key -5", kit_text("[K] 0 -5 1"), 8, 0, "K", 0, 0, 1},
    ReadCase{"channel 17 and key 300", kit_text("[K] 17 300 1"), 8, 0, "K", 15, 127, 1},
    ReadCase{"numbers as atoi", kit_text("[K] 12abc x99 +3"), 8, 0, "K", 11, 0, 0b100},
    ReadCase{"port above the count", kit_text("[K] 1 36 9"), 4, 0, "K", 0, 36, 0b1000},
    ReadCase{"port 0", kit_text("[K] 1 36 0"), 4, 0, "K", 0, 36, 1},
    ReadCase{"no driver: port 1", kit_text("[K] 1 36 5"), 0, 0, "K", 0, 36, 1},
    ReadCase{"19 lines", kit_text("[K] 1 36 1", 19), 8, 20, nullptr, 0, 0, 0},
    ReadCase{"empty file", "", 8, 1, nullptr, 0, 0, 0},
    ReadCase{"marker only", "*KADENZO2*\r\n", 8, 1, nullptr, 0, 0, 0},
    ReadCase{"no bracket", kit_text("Kick 1 36 1"), 8, 1, nullptr, 0, 0, 0},
    ReadCase{"a number missing at the end", kit_text("[K] 1 36 1").substr(0, kit_text("[K] 1 36 1").size() - 3), 8,
             20, nullptr, 0, 0, 0},
    ReadCase{"comment never closed", "*KADENZO2* { open", 8, 1, nullptr, 0, 0, 0},
    ReadCase{"table", table_text("{ old } \"Low  Tom\" 10 45 64 5"), 8, 0, "Low Tom", 9, 45, 0},
    ReadCase{"table clamps", table_text("\"\" 20 200 500 -3"), 8, 0, ".", 15, 127, 0},
    // The next entry's name is read as the missing number; that entry then fails.
    ReadCase{"table entry short", table_text("\"Tom\" 10 45 64"), 8, 2, nullptr, 0, 0, 0},
    ReadCase{"table ends short", table_text("\"Tom\" 10 45 64 5").substr(0, table_text("\"Tom\" 10 45 64 5").size() - 3),
             8, 20, nullptr, 0, 0, 0},
    ReadCase{"after the 20th ignored", kit_text("[K] 1 36 1") + "[ 1", 8, 0, "K", 0, 36, 1}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        std::string name;
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A table carries no ports: loading one into a pattern keeps the ports; a
// kit loaded into the DrumKit takes names, channels and keys.
TEST(KitFileTest, TablesKeepPortsAndTheDrumKitTakesNamesChannelsKeys) {
    auto ctx = test::make_context();
    ctx->patterns[2].lines[0].port_mask = 0b100;
    const std::vector<uint8_t> table = bytes_of(table_text("\"Conga\" 3 62 0 1"));
    ASSERT_EQ(kit_load_bytes(*ctx, 2, table, 8), 0);
    EXPECT_STREQ(ctx->patterns[2].lines[0].name.data(), "Conga");
    EXPECT_EQ(ctx->patterns[2].lines[0].port_mask, 0b100);
    const std::vector<uint8_t> kit = bytes_of(kit_text("[Kick] 10 36 3"));
    ASSERT_EQ(kit_load_bytes(*ctx, -1, kit, 8), 0);
    EXPECT_STREQ(ctx->kit.lines[0].name.data(), "Kick");
    EXPECT_EQ(ctx->kit.lines[0].channel, 9);
    EXPECT_EQ(ctx->kit.lines[0].key, 36);
    EXPECT_STREQ(ctx->kit.lines[1].name.data(), "Line");
}

// A file that cannot be opened gives -1, a damaged one the kit line number;
// either way no kit changes. A save that cannot be made says so.
TEST(KitFileTest, RefusedFilesAndFailedSavesChangeNothing) {
    test::ScratchDir dir;
    auto ctx = test::make_context();
    const Pattern before = ctx->patterns[0];
    const DrumKit kit_before = ctx->kit;
    std::strcpy(ctx->settings.kit_file_name.data(), "missing.kit");
    EXPECT_EQ(kit_load(*ctx, 0, 8), -1);
    test::write_bytes(dir.file("bad.kit"), bytes_of(kit_text("[K] 1 36 1", 12)));
    std::strcpy(ctx->settings.kit_file_name.data(), "bad.kit");
    EXPECT_EQ(kit_load(*ctx, 0, 8), 13);
    EXPECT_EQ(kit_load(*ctx, -1, 8), 13);
    EXPECT_EQ(write_kit_file(ctx->patterns[0]), write_kit_file(before));
    for (int i = 0; i < kLineCount; ++i) EXPECT_STREQ(ctx->kit.lines[i].name.data(), kit_before.lines[i].name.data());

    std::strcpy(ctx->settings.kit_file_name.data(), "no/such/dir.kit");
    EXPECT_EQ(kit_save(*ctx, 0), 1);
}

}  // namespace
}  // namespace kadenzo
