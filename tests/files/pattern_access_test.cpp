// Random access to another document's patterns: the block walk over both
// versions, copying one pattern in, and the results 1 and 2.
#include <gtest/gtest.h>

#include "document_sample.h"
#include "formats/document_file.h"
#include "files_test_util.h"

namespace kadenzo {
namespace {

// Each test starts from "lib.kdz", saved from the filled sample context `source`, and from a fresh
// `ctx` that views that file and whose view names all read "old", so a test can tell whether
// k_file_patterns wrote them.
class PatternAccessTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::unique_ptr<Context> source = test::make_context();
    std::unique_ptr<Context> ctx = test::make_context();

    void SetUp() override {
        test::fill_document(*source);
        test::set_name(source->settings.file_name, "lib.kdz");
        // Every test reads this file, so a failed save stops the test here instead of failing
        // later for an unrelated reason.
        ASSERT_EQ(k_save_file(*source), 0);
        test::set_name(ctx->settings.view_file_name, "lib.kdz");
        for (auto& name : ctx->vname) test::set_name(name, "old");
    }
    // Pattern p's block in the saved sample, whose pattern q has (q % 5) + 1 notes.
    static size_t block(int p) {
        // Pattern 0's block starts at byte 169, and each block is 570 bytes plus 4 per note; for
        // example block(2) = 169 + (570 + 4) + (570 + 8) = 1321.
        size_t at = 169;
        for (int q = 0; q < p; ++q) at += 570 + 4 * (q % 5 + 1);
        return at;
    }
};

TEST_F(PatternAccessTest, ListingWalksEveryBlockOfAVersionTwoFile) {
    // Mode 4 only lists: each pattern's name from the file goes into vname, and the work is not
    // marked changed.
    ASSERT_EQ(k_file_patterns(*ctx, 4, 0, 0), 0);
    for (int p = 0; p < kPatternCount; ++p) EXPECT_EQ(test::name_of(ctx->vname[p]), "Groove " + std::to_string(p));
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

TEST_F(PatternAccessTest, CopyingReplacesOnePatternWithItsSettingsLinesAndNotes) {
    // Mode 5 copies file pattern 37 over pattern 2; the later checks show that pattern 1 stays as
    // it was.
    ASSERT_EQ(k_file_patterns(*ctx, 5, 37, 2), 0);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    EXPECT_EQ(test::name_of(ctx->patterns[2].name), "Groove 37");
    EXPECT_EQ(ctx->patterns[2].solo_line, source->patterns[37].solo_line);
    EXPECT_EQ(ctx->patterns[2].program_set[3].port_mask, source->patterns[37].program_set[3].port_mask);
    EXPECT_EQ(test::line_fields(ctx->patterns[2].lines[11]), test::line_fields(source->patterns[37].lines[11]));
    EXPECT_EQ(ctx->patterns[2].division_ticks, source->patterns[37].division_ticks);
    EXPECT_EQ(test::notes_of(*ctx, 2), test::notes_of(*source, 37));
    // The notes come from ctx's store: pattern 37 holds 37 % 5 + 1 = 3 notes, so three fewer are
    // free.
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize - source->patterns[37].note_count);
    EXPECT_EQ(test::name_of(ctx->patterns[1].name), "Pattern 2");
}

TEST_F(PatternAccessTest, FilesThatCannotBeReadGiveOneAndChangeNothing) {
    std::vector<uint8_t> bytes = test::read_bytes("lib.kdz");
    // A -1 word 168 bytes into pattern 10's block breaks that block: a walk that must pass it
    // fails, and one that ends before it does not.
    test::put_word(bytes, block(10) + 168, -1);
    test::write_bytes("bad.kdz", bytes);
    bytes = test::read_bytes("lib.kdz");
    // Byte 570 of a block is its first note, after the fixed part: a copy of pattern 12 reads it
    // and fails, but a copy of pattern 13 only skips past it and succeeds.
    bytes[block(12) + 570] = 20;  // a note of pattern 13 on line 21
    test::write_bytes("badnote.kdz", bytes);
    // A score file's version word, so the file exists but is not a document.
    test::write_bytes("score.scr", {0x02, 0xB2, 0, 0});
    struct Case {
        const char* file;
        int mode, from, to;
        int result;
    };
    // Mode 3 is refused, and so is target 50. From -1 returns 0, yet the loop checks that it
    // changes nothing.
    const Case cases[] = {
        {"missing.kdz", 4, 0, 0, 1}, {"score.scr", 4, 0, 0, 1}, {"lib.kdz", 3, 0, 0, 1},
        {"lib.kdz", 5, 0, 50, 1},    {"bad.kdz", 4, 0, 0, 1},   {"bad.kdz", 5, 12, 1, 1},
        {"bad.kdz", 5, 3, 1, 0},     // the walk stops before the damage
        {"badnote.kdz", 5, 12, 1, 1}, {"badnote.kdz", 5, 13, 1, 0}, {"lib.kdz", 5, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(c.mode) + " from " + std::to_string(c.from));
        // A new context for each case, so one case's writes cannot hide another's.
        auto fresh = test::make_context();
        for (auto& name : fresh->vname) test::set_name(name, "old");
        test::set_name(fresh->settings.view_file_name, c.file);
        EXPECT_EQ(k_file_patterns(*fresh, c.mode, c.from, c.to), c.result);
        if (c.result == 1 || c.from < 0) {
            EXPECT_EQ(test::name_of(fresh->vname[0]), "old");
            EXPECT_EQ(test::name_of(fresh->patterns[1].name), "Pattern 2");
            EXPECT_EQ(fresh->settings.work_changed, 0);
        }
    }
}

TEST_F(PatternAccessTest, AStoreTooFullForTheNotesGivesTwoWithTheFieldsFilledIn) {
    // Pattern 0 gets one note, then the store is drained to 3 free. Copying pattern 9 first gives
    // that note back (4 free), which is still fewer than its 5 notes, so the name and fields are
    // copied and the note count stays 0.
    ASSERT_TRUE(insert_note(*ctx, 0, 1, 1, 1, 1, false));
    while (ctx->store.free_count > 3) ASSERT_NE(take_note(*ctx), kNoNote);
    ASSERT_EQ(source->patterns[9].note_count, 5);
    EXPECT_EQ(k_file_patterns(*ctx, 5, 9, 0), 2);
    EXPECT_EQ(test::name_of(ctx->patterns[0].name), "Groove 9");
    EXPECT_EQ(ctx->patterns[0].note_count, 0);
    EXPECT_EQ(ctx->store.free_count, 4) << "the pattern's own note went back to the store";
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

}  // namespace
}  // namespace kadenzo
