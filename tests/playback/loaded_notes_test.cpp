// Documents from other tools, loaded and played: a note that reaches past the
// measure's end is kept as stored and its note off wraps into the next pass,
// an unordered note list is put in order, and a note that starts outside the
// measure is refused with the document as it was.
#include <gtest/gtest.h>

#include "model/note_store.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;

struct LoadCase {
    const char* what;
    std::vector<FileNote> file_notes;  // pattern 1's notes as the file holds them (4 x 4)
    bool loads;
    std::vector<FileNote> stored;  // the note list after loading
    // The note messages sent at each of the first 21 divisions played (16 and
    // on are the next pass); divisions not listed send none.
    std::vector<std::pair<int, Notes>> sends;
};

std::vector<std::tuple<int, int, int, int>> keys(const std::vector<FileNote>& notes) {
    std::vector<std::tuple<int, int, int, int>> out;
    for (const FileNote& n : notes) out.emplace_back(n.line, n.start, n.length, n.loudness);
    return out;
}

class LoadedNotes : public PlaybackTest {
protected:
    std::vector<FileNote> stored_notes(int p) {
        std::vector<FileNote> out;
        for (int i = 0; i < ctx->patterns[p].note_count; ++i) {
            const Note& n = note_at(*ctx, p, i);
            out.push_back(FileNote{n.line, n.start, n.length, n.loudness});
        }
        return out;
    }
};

TEST_F(LoadedNotes, NotesPlaybackCanPlayLoadAndAStartOutsideTheMeasureIsRefused) {
    const LoadCase cases[] = {
        {"a note past the measure end", {{0, 14, 6, 0}}, true, {{0, 14, 6, 0}},
         {{14, {on(9, 36, 127)}}, {20, {off(9, 36)}}}},  // off_due 20: division 4 of the next pass
        {"an unordered list", {{3, 8, 1, 0}, {1, 8, 2, 0}, {0, 2, 1, 0}}, true,
         {{0, 2, 1, 0}, {1, 8, 2, 0}, {3, 8, 1, 0}},
         {{2, {on(9, 36, 127)}}, {3, {off(9, 36)}}, {8, {on(9, 37, 127), on(9, 39, 127)}},
          {9, {off(9, 39)}}, {10, {off(9, 37)}}, {18, {on(9, 36, 127)}}, {19, {off(9, 36)}}}},
        {"a note starting outside the measure", {{0, 2, 1, 0}, {5, 16, 1, 0}}, false, {{4, 1, 2, 3}}, {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        release_pattern_notes(*ctx, 0);
        add_note(0, 4, 1, 2, 3);  // what a refused file must leave
        DocumentFile doc = capture_document(*ctx);
        doc.patterns[0].notes = c.file_notes;
        const std::vector<uint8_t> bytes = write_document(doc);
        const ReadResult r = load_document_bytes(*ctx, bytes);
        ASSERT_EQ(r.ok, c.loads) << r.message << " at " << r.offset;
        EXPECT_EQ(keys(stored_notes(0)), keys(c.stored));
        if (!c.loads) continue;

        std::vector<std::vector<Sent>> divisions{start_pattern(0)};
        for (auto& sent : play_divisions(20)) divisions.push_back(std::move(sent));
        transport(*pb, TransportCommand::play_stop);
        take_sent();
        for (int d = 0; d < static_cast<int>(divisions.size()); ++d) {
            Notes expected;
            for (const auto& [at, notes] : c.sends)
                if (at == d) expected = notes;
            EXPECT_EQ(notes_of(divisions[d]), expected) << "division " << d;
        }
    }
}

}  // namespace
}  // namespace kadenzo
