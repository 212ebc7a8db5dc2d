// The note store: ordering, lookups, pool exhaustion, normalisation, the
// playback cursor kept valid under edits, and the store-full report.
#include "model/note_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_util.h"

namespace kadenzo {
namespace {

using test::NoteKey;

class NoteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<Context> ctx = test::make_context();

    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed insert is
    // reported but the calling test keeps running.
    void insert(int p, int line, int start, int length = 1) {
        // Every note this fixture inserts uses 4 for the sixth argument and false for the report
        // flag, so a full store fails silently here.
        ASSERT_TRUE(insert_note(*ctx, p, line, start, length, 4, false));
    }
    // Takes every free record but `keep`.
    void drain(int keep = 0) {
        while (ctx->store.free_count > keep) ASSERT_NE(take_note(*ctx), kNoNote);
    }
};

// notes_of lists (start, line, length) in list order: sorted by start, then by line. A note whose
// key equals an existing one is placed before it, so the length-2 note at (4, 7) lands ahead of
// the length-1 note.
TEST_F(NoteStoreTest, InsertKeepsStartThenLineOrderAndPutsAnEqualKeyFirst) {
    insert(0, 7, 4, 1);
    insert(0, 2, 4, 1);
    insert(0, 9, 0, 1);
    insert(0, 7, 4, 2);  // same key as the first: goes before it
    EXPECT_EQ(test::notes_of(*ctx, 0),
              (std::vector<NoteKey>{{0, 9, 1}, {4, 2, 1}, {4, 7, 2}, {4, 7, 1}}));
    // Four inserts still leave work_changed at 1: each insert sets the flag rather than counting.
    EXPECT_EQ(ctx->settings.work_changed, 1);
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize - 4);
    // patterns[p].notes indexes the pool at the head of the pattern's list, which holds the
    // smallest start.
    EXPECT_EQ(ctx->store.pool[ctx->patterns[0].notes].start, 0);
}

TEST_F(NoteStoreTest, ExhaustedPoolRefusesThenRecoversAfterADelete) {
    // Fills every record, spread over patterns, lines and starts by the modulo steps, so later
    // lookups and deletes have notes to act on.
    for (int i = 0; i < kNotePoolSize; ++i) insert(i % kPatternCount, i % kLineCount, i % 16);
    EXPECT_EQ(ctx->store.free_count, 0);
    EXPECT_EQ(take_note(*ctx), kNoNote);
    const auto before = test::notes_of(*ctx, 3);
    // A failed insert must not take or lose any record of the pattern it was aimed at.
    EXPECT_FALSE(insert_note(*ctx, 3, 0, 0, 1, 4, false));
    EXPECT_EQ(test::notes_of(*ctx, 3), before);  // nothing of the pattern lost

    // Deleting index 0 of pattern 3 returns exactly one record, and the first insert after it uses
    // that record up.
    delete_note(*ctx, 3, 0);
    EXPECT_EQ(ctx->store.free_count, 1);
    EXPECT_TRUE(insert_note(*ctx, 5, 1, 1, 1, 4, false));
    EXPECT_FALSE(insert_note(*ctx, 5, 1, 2, 1, 4, false));
}

TEST_F(NoteStoreTest, AllocateFailsPartWayLeavingThePatternEmpty) {
    insert(2, 0, 0);
    insert(2, 1, 0);
    // Ten records stay free while pattern 2 holds two.
    drain(10);
    // The pattern's own 2 records return first, so 12 are there and 13 fail.
    EXPECT_FALSE(allocate_pattern_notes(*ctx, 2, 13));
    // After the failure the pattern is left empty rather than partly allocated, and its two old
    // records are back in the free count as well.
    EXPECT_EQ(ctx->patterns[2].note_count, 0);
    EXPECT_EQ(ctx->patterns[2].notes, kNoNote);
    EXPECT_EQ(ctx->store.free_count, 12);

    // Exactly the available 12 succeeds and empties the free list.
    ASSERT_TRUE(allocate_pattern_notes(*ctx, 2, 12));
    EXPECT_EQ(ctx->patterns[2].note_count, 12);
    EXPECT_EQ(ctx->store.free_count, 0);
    for (int i = 0; i < 12; ++i) {
        // note_at returns a writable reference by list index, so the starts can be set in place.
        Note& note = note_at(*ctx, 2, i);
        note.start = static_cast<int8_t>(i);
        note.length = 1;
    }
    // The list keeps allocation order, so index 11 still holds start 11.
    EXPECT_EQ(std::get<0>(test::notes_of(*ctx, 2)[11]), 11);

    // A count of zero just releases the pattern's records, leaving it empty.
    EXPECT_TRUE(allocate_pattern_notes(*ctx, 2, 0));
    EXPECT_EQ(ctx->patterns[2].note_count, 0);
    EXPECT_EQ(ctx->store.free_count, 12);
}

TEST_F(NoteStoreTest, FindNoteAtCoversTheLastDivisionOfANote) {
    // A note covers the divisions from start to start + length - 1. Sorted, the list is (3,1,2) at
    // index 0, (4,1,3) at index 1 and (4,2,1) at index 2.
    insert(0, 1, 3, 2);
    insert(0, 2, 4, 1);
    insert(0, 1, 4, 3);  // overlaps: the earlier one in list order wins
    EXPECT_EQ(find_note_at(*ctx, 0, 1, 4), 0);
    EXPECT_EQ(find_note_at(*ctx, 0, 1, 5), 1);
    // 7 is one past the end of index 1's span (4 + 3), so nothing is found and -1 comes back.
    EXPECT_EQ(find_note_at(*ctx, 0, 1, 7), -1);
    EXPECT_EQ(find_note_at(*ctx, 0, 1, 2), -1);
    EXPECT_EQ(find_note_at(*ctx, 0, 2, 4), 2);
    EXPECT_EQ(find_note_at(*ctx, 0, 3, 4), -1);
}

// next_note_start gives the first start on the line at or after the given division. With none left
// it returns the measure length, beats_per_measure times divisions_per_beat.
TEST_F(NoteStoreTest, NextNoteStartFallsBackToTheMeasureLength) {
    insert(0, 1, 3, 2);
    insert(0, 1, 9, 2);
    insert(0, 2, 12, 1);
    EXPECT_EQ(next_note_start(*ctx, 0, 1, 0), 3);
    // A note starting exactly at the given division counts.
    EXPECT_EQ(next_note_start(*ctx, 0, 1, 3), 3);
    EXPECT_EQ(next_note_start(*ctx, 0, 1, 4), 9);
    EXPECT_EQ(next_note_start(*ctx, 0, 1, 10), 16);  // 4 x 4
    ctx->patterns[0].beats_per_measure = 7;
    ctx->patterns[0].divisions_per_beat = 3;
    EXPECT_EQ(next_note_start(*ctx, 0, 5, 0), 21);
}

TEST_F(NoteStoreTest, LookupsPollThePlaybackTickPerNoteExamined) {
    int polls = 0;
    // poll_tick is called once for each note a lookup examines.
    ctx->hooks.poll_tick = [&polls](Context&) { ++polls; };
    // Note i sits at line i, start i, so list index and line coincide.
    for (int i = 0; i < 6; ++i) insert(0, i, i);
    find_note_at(*ctx, 0, 3, 3);  // found at index 3: four notes examined
    EXPECT_EQ(polls, 4);
    polls = 0;
    find_note_at(*ctx, 0, 9, 0);
    EXPECT_EQ(polls, 6);
    polls = 0;
    next_note_start(*ctx, 0, 1, 0);
    EXPECT_EQ(polls, 2);
}

struct NormalizeCase {
    const char* what;
    int beats, divisions;  // the meter after the change
    std::vector<NoteKey> before;  // (start, line, length), inserted in this order
    std::vector<NoteKey> after;
};

// Test names show what each case is about.
void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.what; }

class Normalize : public NoteStoreTest, public ::testing::WithParamInterface<NormalizeCase> {};

TEST_P(Normalize, ClipsRemovesOverlapsAndDropsEmptyNotes) {
    const NormalizeCase& c = GetParam();
    for (const auto& [start, line, length] : c.before) insert(0, line, start, length);
    // The meter is changed only after inserting, so the notes are checked against the new, shorter
    // measure.
    ctx->patterns[0].beats_per_measure = static_cast<int16_t>(c.beats);
    ctx->patterns[0].divisions_per_beat = static_cast<int16_t>(c.divisions);
    // Cleared so the check below sees only what normalize_pattern set.
    ctx->settings.work_changed = 0;
    normalize_pattern(*ctx, 0);
    EXPECT_EQ(test::notes_of(*ctx, 0), c.after) << c.what;
    // Only pattern 0 holds notes, so free plus used must equal the pool: any dropped note has been
    // returned to the free list.
    EXPECT_EQ(ctx->store.free_count + ctx->patterns[0].note_count, kNotePoolSize) << c.what;
    EXPECT_EQ(ctx->settings.work_changed, c.before != c.after ? 1 : 0) << c.what;
}

// For the first case 3x4 gives 12 divisions: starts 12, 13 and 15 are dropped and (10,0,4) is cut
// to length 2 so it ends at 12. In the chain, each note is cut to end at the next note's start on
// its line, and the last is clipped to the measure: 8 + 8 = 16.
INSTANTIATE_TEST_SUITE_P(
    Table, Normalize,
    ::testing::Values(
        NormalizeCase{"meter 4x4 to 3x4", 3, 4,
                      {{10, 0, 4}, {12, 1, 1}, {13, 0, 1}, {15, 2, 1}, {2, 3, 1}},
                      {{2, 3, 1}, {10, 0, 2}}},
        NormalizeCase{"overlap on one line", 4, 4, {{0, 5, 4}, {2, 5, 1}}, {{0, 5, 2}, {2, 5, 1}}},
        NormalizeCase{"equal starts: the first in the list goes", 4, 4,
                      {{5, 1, 3}, {5, 1, 1}}, {{5, 1, 3}}},
        NormalizeCase{"other lines do not shorten each other", 4, 4,
                      {{0, 1, 8}, {2, 2, 1}, {4, 3, 2}}, {{0, 1, 8}, {2, 2, 1}, {4, 3, 2}}},
        NormalizeCase{"a chain shortens each note to the next", 4, 4,
                      {{0, 0, 16}, {4, 0, 16}, {8, 0, 16}}, {{0, 0, 4}, {4, 0, 4}, {8, 0, 8}}},
        NormalizeCase{"a length below one becomes one", 4, 4, {{3, 0, 0}, {6, 0, -2}},
                      {{3, 0, 1}, {6, 0, 1}}},
        NormalizeCase{"nothing to do", 4, 4, {{1, 1, 2}, {3, 1, 1}}, {{1, 1, 2}, {3, 1, 1}}}));

TEST_F(NoteStoreTest, NoteAtOutsideTheListIsAProgramFlaw) {
    bool saved = false;
    // Records whether the handler was asked to save before the exit.
    ctx->hooks.emergency_handler = [&saved](Context&, bool save) { saved = save; };
    insert(4, 0, 0);
    testing::internal::CaptureStdout();
    // The test utilities turn the exit into a thrown test::ExitCalled, so control comes back to
    // the test.
    try {
        // Pattern 4 holds one note, so index 1 is past the end of its list.
        note_at(*ctx, 4, 1);
        ADD_FAILURE() << "note_at returned";
    } catch (const test::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL Error: Program Flaw: k_getnoteptr()\n");
    EXPECT_TRUE(saved);
    // A negative index given to delete_note takes the same exit path.
    EXPECT_THROW(delete_note(*ctx, 4, -1), test::ExitCalled);
}

// The playback cursor under edits of the list being played.
struct CursorCase {
    const char* what;
    int consumed;          // notes played before the edit (of 4, starts 0, 4, 8, 12 on line 1)
    int play_pattern;      // the pattern being played
    bool insert;           // insert (start, line) or delete index
    // start and line are used only when inserting; index only when deleting.
    int start, line, index;
    // Expected notes_done after the edit: the count of notes ahead of the cursor.
    int notes_done_after;
};

// Test names show what each case is about.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.what; }

class PlaybackCursor : public NoteStoreTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(PlaybackCursor, StaysOnTheNextNoteToPlay) {
    const CursorCase& c = GetParam();
    for (int s : {0, 4, 8, 12}) insert(0, 1, s);
    insert(1, 1, 0);
    test::start_pass(*ctx, c.play_pattern);
    for (int i = 0; i < c.consumed; ++i) test::consume_note(*ctx);
    // Kept to check that an insert never moves the cursor off the note it points at.
    const NoteRef cursor_before = ctx->play.note_cursor;
    if (c.insert)
        insert(0, c.line, c.start);
    else
        delete_note(*ctx, 0, c.index);
    EXPECT_EQ(ctx->play.notes_done, c.notes_done_after) << c.what;
    // The cursor's list position is checked only when the edited pattern is the one playing.
    if (c.play_pattern == 0) {
        EXPECT_EQ(test::cursor_position(*ctx, 0), ctx->play.notes_done) << c.what;
    }
    if (c.insert) {
        EXPECT_EQ(ctx->play.note_cursor, cursor_before) << c.what;
    }
}

// With two notes consumed the cursor is on start 8. Inserting at start 2 lands ahead of it, so
// notes_done goes from 2 to 3; (8,1) goes before the cursor's equal key, giving 3 as well.
// Deleting index 2, the cursor's own note, leaves 2, with the cursor on the next note. After a
// finished pass (4 consumed), an insert at start 14 makes 5, while deleting the last note makes 3.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackCursor,
    ::testing::Values(
        CursorCase{"insert before the cursor", 2, 0, true, 2, 1, 0, 3},
        CursorCase{"insert with the cursor's key goes before it", 2, 0, true, 8, 1, 0, 3},
        CursorCase{"insert after the cursor", 2, 0, true, 9, 0, 0, 2},
        CursorCase{"insert at the end of a finished pass", 4, 0, true, 14, 1, 0, 5},
        CursorCase{"insert into a pattern not being played", 1, 1, true, 0, 0, 0, 1},
        CursorCase{"delete the note at the cursor", 2, 0, false, 0, 0, 2, 2},
        CursorCase{"delete a note already played", 2, 0, false, 0, 0, 0, 1},
        CursorCase{"delete a note not yet played", 2, 0, false, 0, 0, 3, 2},
        CursorCase{"delete the last note at the cursor", 3, 0, false, 0, 0, 3, 3},
        CursorCase{"delete the last note of a finished pass", 4, 0, false, 0, 0, 3, 3}));

TEST_F(NoteStoreTest, CursorUntouchedWhenNotPlaying) {
    for (int s : {0, 4, 8}) insert(0, 1, s);
    test::start_pass(*ctx, 0);
    test::consume_note(*ctx);
    // With playback off, edits must leave notes_done alone, even an insert ahead of the cursor and
    // deletes.
    ctx->rt.playing = 0;
    insert(0, 0, 0);
    delete_note(*ctx, 0, 0);
    delete_note(*ctx, 0, 0);
    EXPECT_EQ(ctx->play.notes_done, 1);
}

TEST_F(NoteStoreTest, NormalizeAndReleaseKeepThePlayingCursorValid) {
    for (int s : {0, 2, 13, 14, 15}) insert(0, 1, s, 3);
    test::start_pass(*ctx, 0);
    for (int i = 0; i < 4; ++i) test::consume_note(*ctx);  // cursor on start 15
    ctx->patterns[0].beats_per_measure = 3;                 // 12 divisions
    // In 12 divisions the notes at 13, 14 and 15 are dropped, including the cursor's. (0,1,3) is
    // cut to 2 by the next start at 2, and (2,1,3) ends at 5, so it stays.
    normalize_pattern(*ctx, 0);
    EXPECT_EQ(test::notes_of(*ctx, 0), (std::vector<NoteKey>{{0, 1, 2}, {2, 1, 3}}));
    // The cursor's note is gone and nothing follows it, so the cursor points past the end:
    // notes_done equals the two notes left, and note_cursor is kNoNote.
    EXPECT_EQ(ctx->play.notes_done, 2);
    EXPECT_EQ(ctx->play.note_cursor, kNoNote);

    // Releasing all records resets the count ahead of the cursor to zero.
    release_pattern_notes(*ctx, 0);
    EXPECT_EQ(ctx->play.notes_done, 0);
    EXPECT_EQ(ctx->play.note_cursor, kNoNote);
    insert(0, 0, 0);  // played from the next pass on
    EXPECT_EQ(test::cursor_position(*ctx, 0), ctx->play.notes_done);
}

// The store-full report of an interactive insert.
struct FullCase {
    // The report flag passed to insert_note.
    bool report;
    bool playing;
    // The value the show_message hook returns.
    bool box_lost_screen;
    // Hook names appended in call order, each followed by a space.
    std::string expected_calls;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << "calls \"" << c.expected_calls << "\""; }

class StoreFull : public NoteStoreTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(StoreFull, StopsPlaybackShowsMessageOneAndRedrawsWhenNeeded) {
    const FullCase& c = GetParam();
    std::string calls;
    ctx->hooks.stop_playback = [&calls](Context&) { calls += "stop "; };
    ctx->hooks.show_message = [&calls, &c](Context&, int n) {
        calls += "message" + std::to_string(n) + " ";
        // The return value tells insert_note whether to redraw the page afterwards.
        return c.box_lost_screen;
    };
    ctx->hooks.redraw_page = [&calls](Context&) { calls += "redraw "; };
    insert(0, 0, 0);
    // One note is inserted first, then every free record is taken, so the next insert must fail.
    drain();
    ctx->rt.playing = c.playing ? 1 : 0;
    EXPECT_FALSE(insert_note(*ctx, 0, 1, 1, 1, 4, c.report));
    EXPECT_EQ(calls, c.expected_calls);
    // The failed insert leaves the pattern's existing note in place.
    EXPECT_EQ(ctx->patterns[0].note_count, 1);
}

// Without the report flag no hook runs. With it, playback is stopped first only while playing,
// message 1 is shown, and the page is redrawn only when show_message returned true.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreFull,
    ::testing::Values(FullCase{false, true, true, ""},
                      FullCase{true, true, false, "stop message1 "},
                      FullCase{true, true, true, "stop message1 redraw "},
                      FullCase{true, false, false, "message1 "}));

}  // namespace
}  // namespace kadenzo
