// Score entries that mark empty measures, score files, documents saved on
// another kind of display, and the notepad text file.
#include <gtest/gtest.h>

#include "model/pattern_defaults.h"
#include "document_sample.h"
#include "formats/document_file.h"
#include "files_test_util.h"

namespace kadenzo {
namespace {

// Builds the files the tests load: the saved sample document and hand-made score files.
class ScoreAndDisplayTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::unique_ptr<Context> saved = test::make_context();

    // The sample document saved; its bytes.
    std::vector<uint8_t> save_sample(const char* name) {
        // Returns the bytes so that a test can patch them and write them back.
        test::fill_document(*saved);
        test::set_name(saved->settings.file_name, name);
        EXPECT_EQ(k_save_file(*saved), 0);
        return test::read_bytes(dir.file(name));
    }
    std::vector<uint8_t> score_file(int version, const std::vector<int>& entries) {
        test::Bytes b;
        // The version word, then three header words: a load sets the measure count from the second
        // (31) and the number interval from the fourth (5). Empty entries are padded with -1 up to
        // kMeasureSlots.
        b.w(version).w(31).w(3).w(5);
        for (int e : entries) b.w(e);
        b.words(kMeasureSlots - static_cast<int>(entries.size()), -1);
        return b.v;
    }
};

TEST_F(ScoreAndDisplayTest, FiftyInAVersionTwoDocumentIsAnEmptyMeasure) {
    std::vector<uint8_t> bytes = save_sample("a.kdz");
    // Score entries are 2-byte words starting 8 bytes into the document's tail, so entry 6 lies at
    // score + 12. In a version two document, 50 becomes empty (-1) while 49 is kept.
    const size_t score = bytes.size() - test::kDocumentTailSize + 8;
    test::put_word(bytes, score + 2 * 6, 50);
    test::put_word(bytes, score + 2 * 7, 49);
    test::write_bytes("a.kdz", bytes);
    auto ctx = test::make_context();
    ASSERT_TRUE(load_document(*ctx, "a.kdz").ok);
    EXPECT_EQ(ctx->score.pat[6], -1);
    EXPECT_EQ(ctx->score.pat[7], 49);
}

TEST_F(ScoreAndDisplayTest, ScoreFilesKeepTheirEntriesExceptTheVersionOneEmptyMarker) {
    struct Case {
        int version;
        std::vector<int> entries;
        std::vector<int> loaded;  // empty: refused
    };
    // Under 0x4E86, 25 is the empty marker and loads as -1; under 0xB202 it is kept as a pattern.
    // 50, -2 and a document's version word are refused.
    const Case cases[] = {
        {0x4E86, {25, 3, 24, 25}, {-1, 3, 24, -1}},
        {0xB202, {25, 3, 24, -1}, {25, 3, 24, -1}},
        {0xB202, {50, 3}, {}},  // names no pattern: refused
        {0x4E86, {26, -2}, {}},
        {0xB204, {1}, {}},      // a document's version word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entries));
        test::write_bytes("s.scr", score_file(c.version, c.entries));
        auto ctx = test::make_context();
        // Non-zero first row and measure: a good load resets both to 0, while a refused one leaves
        // first_measure at 2.
        ctx->score.first_row = 4;
        ctx->score.first_measure = 2;
        test::set_name(ctx->settings.score_file_name, "s.scr");
        EXPECT_EQ(k_load_score(*ctx), c.loaded.empty() ? 1 : 0);
        if (c.loaded.empty()) {
            // A refused file leaves the score as a new context has it: 32 measures, with the first
            // entry empty.
            EXPECT_EQ(ctx->score.measure_count, 32);
            EXPECT_EQ(ctx->score.pat[0], -1);
            EXPECT_EQ(ctx->score.first_measure, 2);
            continue;
        }
        EXPECT_EQ(std::tuple(ctx->score.measure_count, ctx->score.number_interval,
                             ctx->score.first_measure, ctx->score.first_row),
                  std::tuple(31, 5, 0, 0));
        for (size_t i = 0; i < c.loaded.size(); ++i) EXPECT_EQ(ctx->score.pat[i], c.loaded[i]) << i;
    }
}

TEST_F(ScoreAndDisplayTest, SavedScoreFileIsVersionTwoAndLoadsBack) {
    test::fill_document(*saved);
    test::set_name(saved->settings.score_file_name, "w.scr");
    ASSERT_EQ(k_save_score(*saved), 0);
    const std::vector<uint8_t> bytes = test::read_bytes("w.scr");
    // The 8-byte header plus one word for each measure slot.
    ASSERT_EQ(bytes.size(), 4008u);
    // get_word reads signed words, so the version is compared as int16_t. Sample entry 3 is empty
    // (-1).
    EXPECT_EQ((std::vector<int>{test::get_word(bytes, 0), test::get_word(bytes, 2), test::get_word(bytes, 4),
                                test::get_word(bytes, 6), test::get_word(bytes, 8 + 2 * 3)}),
              (std::vector<int>{static_cast<int16_t>(0xB202), 40, 5, 8, -1}));
    auto ctx = test::make_context();
    test::set_name(ctx->settings.score_file_name, "w.scr");
    ASSERT_EQ(k_load_score(*ctx), 0);
    EXPECT_EQ(ctx->score.pat, saved->score.pat);
    EXPECT_EQ(ctx->score.measure_count, 40);
}

TEST_F(ScoreAndDisplayTest, OtherDisplayTypeKeepsPatternsAndSettingsButTakesDefaultColours) {
    save_sample("c.kdz");
    // Display type 1 differs from the sample's, so the loaded colour fields take that display's
    // defaults while the other settings keep their saved values.
    auto mono = test::make_context(1);
    ASSERT_EQ(load_document(*mono, "c.kdz").ok, true);
    Settings expected = saved->settings;  // everything as saved, colours as a two-colour display has them
    expected.display_type = 1;
    set_default_colors(expected);
    const Settings& s = mono->settings;
    EXPECT_EQ(std::tuple(s.color_foreground, s.color_background, s.color_unused, s.type_color,
                         s.type_pattern, s.loudness_pattern, s.loudness_color),
              std::tuple(expected.color_foreground, expected.color_background, expected.color_unused,
                         expected.type_color, expected.type_pattern, expected.loudness_pattern,
                         expected.loudness_color));
    // Everything else is the saved document.
    auto same = test::make_context(1);
    // The sample with default colours should equal the loaded document in every other respect.
    test::fill_document(*same);
    set_default_colors(same->settings);
    test::expect_same_document(*same, *mono);

    // The same display type keeps the saved colours.
    auto colour = test::make_context(15);
    ASSERT_TRUE(load_document(*colour, "c.kdz").ok);
    EXPECT_EQ(colour->settings.type_pattern, saved->settings.type_pattern);
    EXPECT_EQ(colour->settings.color_background, 14);
}

TEST_F(ScoreAndDisplayTest, OnAnotherDisplayNothingBehindTheDisplayTypeIsRead) {
    std::vector<uint8_t> bytes = save_sample("t.kdz");
    // Cuts the 22 bytes after the display type word. The two-colour load never reads them, but a
    // load on the saved display type runs out of data at the end of the file.
    bytes.erase(bytes.end() - 22, bytes.end());  // now ends with the display type word
    test::write_bytes("t.kdz", bytes);
    auto mono = test::make_context(1);
    EXPECT_TRUE(load_document(*mono, "t.kdz").ok);
    auto colour = test::make_context(15);
    const ReadResult r = load_document(*colour, "t.kdz");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.offset, bytes.size());
}

TEST_F(ScoreAndDisplayTest, NotepadTextHasOneLineBreakAfterEveryLine) {
    auto ctx = test::make_context();
    test::set_name(ctx->notepad[0], "Verse: kick on 1");
    test::set_name(ctx->notepad[2], "Chorus");
    test::set_name(ctx->notepad[24], "End");
    ASSERT_EQ(k_save_notepad(*ctx, "notes.txt"), 0);
    const std::vector<uint8_t> bytes = test::read_bytes("notes.txt");
    std::string expected = "Verse: kick on 1\n\nChorus\n";
    expected += std::string(21, '\n') + "End\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

}  // namespace
}  // namespace kadenzo
