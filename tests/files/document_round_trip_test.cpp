// Saving and loading a document: every field comes back, the score view is
// reset, the bytes lie where the version-2 layout puts them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/division_ticks.h"
#include "document_sample.h"
#include "formats/document_file.h"
#include "files_test_util.h"

namespace kadenzo {
namespace {

// Each test gets a scratch directory and two separate contexts: one to fill and save, one to load
// into. Any comparison between them therefore goes through the file alone.
class DocumentFileTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::unique_ptr<Context> saved = test::make_context();
    std::unique_ptr<Context> loaded = test::make_context();

    // A fatal ASSERT here ends only this helper, not the calling test. The test then goes on, and
    // its own later checks fail.
    void save_sample(const std::string& name) {
        test::fill_document(*saved);
        test::set_name(saved->settings.file_name, name.c_str());
        ASSERT_EQ(k_save_file(*saved), 0);
    }
};

TEST_F(DocumentFileTest, SaveAndLoadGiveBackEveryFieldWithTheScoreViewReset) {
    save_sample("work.kdz");
    // This is set after saving, so it never reaches the file. expect_same_document does not
    // compare this flag, and the loaded copy must still read 0.
    saved->settings.work_changed = 1;
    test::set_name(loaded->settings.file_name, "work.kdz");
    ASSERT_EQ(k_load_file(*loaded), 0);

    // The comparison includes store.free_count, so notes that were lost or duplicated in the pool
    // show up here.
    test::expect_same_document(*saved, *loaded);
    EXPECT_EQ(loaded->score.first_row, 0);
    EXPECT_EQ(loaded->score.first_measure, 0);
    EXPECT_EQ(loaded->settings.work_changed, 0);  // left to the caller
    // Loading the same file again replaces the notes instead of adding to them.
    ASSERT_EQ(k_load_file(*loaded), 0);
    // If a second load appended notes, free_count and notes_of would both differ from saved.
    test::expect_same_document(*saved, *loaded);
}

TEST_F(DocumentFileTest, VersionTwoBytesLieWhereTheLayoutPutsThem) {
    save_sample("layout.kdz");
    const std::vector<uint8_t> bytes = test::read_bytes(dir.file("layout.kdz"));
    int notes = 0;
    for (const Pattern& p : saved->patterns) notes += p.note_count;
    // The file is a 169-byte header, then a 570-byte block per pattern plus 4 bytes per note, then
    // a 6498-byte tail. The sample gives pattern p (p % 5) + 1 notes, which is 15 per five
    // patterns and 150 in all. That makes 169 + 28500 + 600 + 6498 = 35767 bytes.
    EXPECT_EQ(bytes.size(), 169u + 50 * 570 + 4 * notes + 6498);

    const Pattern& p0 = saved->patterns[0];
    const size_t block0 = 169;
    // Pattern 0 has one note, so pattern 1's block starts at 169 + 570 + 4 = 743.
    const size_t block1 = block0 + 570 + 4 * p0.note_count;
    const size_t tail = bytes.size() - 6498;
    struct Word {
        const char* what;
        size_t offset;
        int value;
    };
    // get_word values are compared as signed 16-bit words, hence the int16_t casts and the
    // negative transpose and solo. The tables are ten words each, so the loudness table at 58 ends
    // before the loudness patterns at 78. swing_table[1] = 53 sits at 18, after swing_table[0] at
    // 16. Control types start at 139 and channels at 139 + 10 = 149. Program-set entries take four
    // bytes from block0 + 104, so entry 1's ports are at 108 with value 1 << 1. Score measure 1
    // (value 1) lies at tail + 10.
    const Word words[] = {
        {"version", 0, static_cast<int16_t>(0xB204)}, {"current pattern", 2, 7},
        {"start play at", 4, 2},                     {"line info mode", 6, 3},
        {"ball mode", 8, 1},                         {"rescale starts", 10, 0},
        {"rescale durations", 12, 1},                {"set all channel", 14, 9},
        {"swing 1", 18, 53},                         {"play range mode", 38, 3},
        {"section end", 44, 40},                     {"range end", 48, 60},
        {"loop play", 50, 1},                        {"auto fill", 52, 0},
        {"loudness index", 56, 3},                   {"loudness table 0", 58, 120},
        {"loudness pattern 0", 78, 1},               {"loudness colour 0", 98, 15},
        {"timebase", 118, 6},                        {"tempo", 120, 133},
        {"clock ports", 126, 0x00F0},                {"thru ports", 128, 0x0006},
        {"send start stop", 131, 1},                 {"control type 0", 139, 1},
        {"control channel 0", 149, 9},               {"control number 4", 167, 7},
        {"pattern 0 beats", block0 + 24, 1},         {"pattern 0 transpose", block0 + 28, -25},
        {"pattern 0 ticks 0", block0 + 36, p0.division_ticks[0]},
        {"pattern 0 solo", block0 + 100, -1},        {"pattern 0 swing", block0 + 102, 0},
        {"pattern 0 program 1 ports", block0 + 108, 2},
        {"pattern 0 note count", block0 + 168, p0.note_count},
        {"pattern 0 line 0 ports", block0 + 170 + 18, static_cast<int16_t>(0x8001)},
        {"pattern 1 beats", block1 + 24, 2},         {"first row", tail, 9},
        {"measure count", tail + 2, 40},             {"first measure", tail + 4, 5},
        {"number interval", tail + 6, 8},            {"score 1", tail + 10, 1},
        {"import beats", tail + 4010, 7},            {"kit channel 0", tail + 4048, 15},
        {"kit key 0", tail + 4088, 35},              {"metronome ports", tail + 4369, 3},
        {"display type", tail + 6474, 15},           {"foreground", tail + 6476, 1},
        {"score fill pattern 3", tail + 6496, 9},
    };
    for (const Word& w : words) EXPECT_EQ(test::get_word(bytes, w.offset), w.value) << w.what;
    // Single bytes sit between the words here, so some later words, such as the metronome ports at
    // tail + 4369, start on odd offsets.
    EXPECT_EQ(bytes[130], 0x04) << "input ports, one byte";
    // fill_pattern never sets status, so this byte checks the value that save itself writes.
    EXPECT_EQ(bytes[block0 + 106], 0xC0) << "program set status";
    EXPECT_EQ(bytes[block0 + 170 + 17], p0.lines[0].muted) << "line 0 muted";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[block0])), "Groove 0");
    const Note& first = saved->store.pool[p0.notes];
    const size_t note0 = block0 + 570;
    // Each note is four bytes: line, start, length, loudness.
    EXPECT_EQ((std::vector<int>{bytes[note0], bytes[note0 + 1], bytes[note0 + 2], bytes[note0 + 3]}),
              (std::vector<int>{first.line, first.start, first.length, first.loudness}));
    EXPECT_EQ(bytes[tail + 4368], 1) << "metronome on";
    EXPECT_EQ(bytes[tail + 4371], 9) << "metronome channel";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[tail + 4374])),
              "First line of the notepad");
}

// Every load here must return 1 and leave the filled document exactly as it was.
TEST_F(DocumentFileTest, AFileThatCannotBeOpenedOrIsNoDocumentLeavesTheDocumentAlone) {
    test::fill_document(*loaded);
    // This is a four-byte file that is not a document.
    const std::vector<uint8_t> score = {0x02, 0xB2, 0, 0};
    test::write_bytes(dir.file("score.scr"), score);
    ASSERT_EQ(::mkfifo("pipe.kdz", 0644), 0);  // must not block the program
    ASSERT_EQ(::mkdir("dir.kdz", 0755), 0);
    // The names cover a missing file, a non-document, an empty name, a FIFO with no writer and a
    // directory.
    for (const std::string name : {"missing.kdz", "score.scr", "", "pipe.kdz", "dir.kdz"}) {
        test::set_name(loaded->settings.file_name, name.c_str());
        EXPECT_EQ(k_load_file(*loaded), 1) << name;
    }
    // A fresh filled context is the reference, so any partial load would show as a difference,
    // including in free_count.
    auto reference = test::make_context();
    test::fill_document(*reference);
    test::expect_same_document(*reference, *loaded);
}

}  // namespace
}  // namespace kadenzo
