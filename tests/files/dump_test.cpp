// The readable form of a document and a score file.
#include <gtest/gtest.h>

#include <sstream>

#include "document_sample.h"
#include "formats/document_convert.h"
#include "formats/document_dump.h"
#include "formats/document_reader.h"
#include "formats/document_writer.h"
#include "version1_file.h"

namespace kadenzo {
namespace {

// The text is prefixed with a newline and the line is searched with newlines on both sides. This
// matches whole lines only, including the first; the last line counts only if it ends with a
// newline.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(DumpTest, ShowsHeaderPatternsWithNotesAndTheScore) {
    auto ctx = test::make_context();
    test::fill_document(*ctx);
    // Pattern 12 now has no notes, so it must appear only in the "Patterns without notes" list.
    release_pattern_notes(*ctx, 12);
    // The document goes through bytes in memory, not through a file.
    const std::vector<uint8_t> bytes = write_document(capture_document(*ctx));
    DocumentFile doc;
    ASSERT_TRUE(read_document(bytes, std::nullopt, doc).ok);
    std::ostringstream out;
    dump_document(doc, out);
    const std::string text = out.str();
    // The dump numbers patterns, lines and the current pattern from one. Current pattern 7 shows
    // as 8, and pattern 3 shows as "Pattern 4" with solo 2 as "solo 3". The score row shows
    // pattern 0 as 1 and the -1 of measure 3 as "-".
    for (const char* line : {
             "Kadenzo document, version 2 (0xB204), 50 patterns",
             "  current pattern: 8",
             "  tempo: 133",
             "  clock / thru / input ports: 0x00F0 0x0006 0x0004",
             "Patterns without notes:",
             "    13 \"Groove 12\"",
             "Pattern 4 \"Groove 3\": 4 x 4, transpose -22, loudness offset 22, tempo scale 1.250,"
             " swing index 3, solo 3, notes 4",
             "Pattern 1 \"Groove 0\": 1 x 1, transpose -25, loudness offset 25, tempo scale 0.500,"
             " swing index 0, solo none, notes 1",
             "    line  2 \"L3.1\"           channel  5 key   8 fill   7% loudness 1 muted 1"
             " ports 0x4000 carried 65",
             "    1: 1 2 3 - 5 6 7 8 9 10 - 12 13 14 15 16",
             "    1 \"First line of the notepad\"",
             "  foreground / background / unused: 1 14 8",
         })
        EXPECT_TRUE(has_line(text, line)) << line << "\nin\n" << text;
    // An empty pattern gets no header line of its own.
    EXPECT_EQ(text.find("Pattern 13 \"Groove 12\":"), std::string::npos);
}

TEST(DumpTest, ShowsAVersionOneDocumentAndAScoreFile) {
    DocumentFile doc;
    ASSERT_TRUE(read_document(test::v1_document(2, 90), std::nullopt, doc).ok);
    std::ostringstream out;
    dump_document(doc, out);
    EXPECT_TRUE(has_line(out.str(), "Kadenzo document, version 1 (0x4E85), 25 patterns"));
    EXPECT_TRUE(has_line(out.str(), "  timebase index: 3")) << out.str();
    EXPECT_TRUE(has_line(out.str(), "    notes (line start length loudness):")) << out.str();

    ScoreFile score;
    test::Bytes b;
    // These are six header words and 1998 filler words, 4008 bytes in all. The dump shows measure
    // 1 as 5 and the measures after it as "-".
    b.w(0x4E86).w(28).w(0).w(7).w(4).w(25).words(1998, 25);
    ASSERT_TRUE(read_score(b.v, score).ok);
    std::ostringstream score_out;
    dump_score(score, score_out);
    EXPECT_TRUE(has_line(score_out.str(), "Kadenzo score, version 1 (0x4E86)"));
    EXPECT_TRUE(has_line(score_out.str(), "  number interval: 7"));
    EXPECT_TRUE(has_line(score_out.str(), "    1: 5 - - - - - - - - - - - - - - -")) << score_out.str();
}

}  // namespace
}  // namespace kadenzo
