// Tests of the beat, line and pattern edits and of clearing the score: the
// notes each edit leaves, in list order, and a note store that still accounts
// for every record afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../core/core_test_util.h"
#include "model/pattern_ops.h"
#include "model/score_ops.h"

namespace kadenzo::pattern {
namespace {

using test::NoteKey;
using test::notes_of;

// (start, length) of a note on a known line.
struct Span {
    int start;
    int length;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of spans in list order.
    bool operator==(const Span&) const = default;
};

// Every test starts from a fresh context. SetUp gives pattern 0 four beats of four divisions, 16 a
// measure, and all the division numbers below assume that. TearDown then checks the note store
// after each test.
class PatternOpsTest : public ::testing::Test {
protected:
    void SetUp() override { set_meter(0, 4, 4); }

    // Every record is either free or in exactly one pattern's list.
    void TearDown() override {
        int listed = 0;
        for (const Pattern& p : ctx.patterns) listed += p.note_count;
        int chained = 0;
        // Walks the free chain through each record's next link until kNoNote, counting the links.
        for (NoteRef r = ctx.store.free_list; r != kNoNote; r = ctx.store.pool[r].next) ++chained;
        // This sum differs from the pool size if a record is missing from both the pattern lists
        // and the free chain, or is counted in both.
        EXPECT_EQ(ctx.store.free_count + listed, kNotePoolSize);
        // The counted chain must match free_count. That catches a counter that has drifted from
        // the chain even when the sum above holds.
        EXPECT_EQ(chained, ctx.store.free_count);
    }

    void set_meter(int p, int beats, int dpb) {
        ctx.patterns[p].beats_per_measure = static_cast<int16_t>(beats);
        ctx.patterns[p].divisions_per_beat = static_cast<int16_t>(dpb);
    }

    void add(int p, int line, int start, int length, int loudness = 4) {
        ASSERT_TRUE(insert_note(ctx, p, line, start, length, loudness, false));
    }

    std::vector<Span> line_spans(int p, int line) {
        std::vector<Span> out;
        // Notes come as (start, line, length), the order NoteKey uses. Only notes on the wanted
        // line are kept, as a (start, length) pair.
        for (const auto& [start, l, length] : notes_of(ctx, p))
            if (l == line) out.push_back({start, length});
        return out;
    }

    // Leaves exactly `left` records free by filling pattern 49.
    void leave_free(int left) {
        // For example, 100 free with left 1 gives 99 records to pattern 49, a pattern no test here
        // otherwise edits.
        ASSERT_TRUE(allocate_pattern_notes(ctx, 49, ctx.store.free_count - left));
    }

    // owner must be declared before ctx, because members are built in declaration order and ctx
    // binds to the object that owner already holds.
    std::unique_ptr<Context> owner = test::make_context();
    Context& ctx = *owner;
};

TEST_F(PatternOpsTest, BeatLimits) {
    struct Case {
        int beats, dpb;
        bool insert, remove;
    };
    // Insert is expected refused at 4x16, where one more beat makes 80 divisions, and at 2x32,
    // where it makes 96. It is allowed at 31x2 and 3x16, which both grow to 64. 32x1 is refused
    // although it would reach only 33 divisions. Delete is refused only at a single beat.
    const Case cases[] = {
        {4, 16, false, true}, {31, 2, true, true}, {32, 1, false, true},
        {3, 16, true, true},  {1, 4, true, false}, {2, 32, false, true},
    };
    for (const Case& c : cases) {
        set_meter(0, c.beats, c.dpb);
        EXPECT_EQ(can_insert_beat(ctx.patterns[0]), c.insert) << c.beats << "x" << c.dpb;
        EXPECT_EQ(can_delete_beat(ctx.patterns[0]), c.remove) << c.beats << "x" << c.dpb;
    }
}

TEST_F(PatternOpsTest, InsertBeatMovesLaterNotesOnly) {
    struct Case {
        int beat;
        std::vector<NoteKey> expected;  // (start, line, length)
    };
    // The notes start at 0, 2, 4 and 8. Inserting beat 0 pushes every start on by 4. Beat 1 begins
    // at division 4, so only the notes at 4 and 8 move, to 8 and 12. Beat 4 lies after the last
    // beat and moves nothing.
    const Case cases[] = {
        {0, {{4, 1, 1}, {6, 0, 4}, {8, 1, 1}, {12, 0, 2}}},
        {1, {{0, 1, 1}, {2, 0, 4}, {8, 1, 1}, {12, 0, 2}}},  // the note at 2 reaches past 4 and stays
        {4, {{0, 1, 1}, {2, 0, 4}, {4, 1, 1}, {8, 0, 2}}},   // appended after the last beat
    };
    for (const Case& c : cases) {
        // Each case restarts from an empty list and four beats, because the previous case grew the
        // measure to five.
        release_pattern_notes(ctx, 0);
        set_meter(0, 4, 4);
        add(0, 1, 0, 1);
        add(0, 0, 2, 4);
        add(0, 1, 4, 1);
        add(0, 0, 8, 2);
        ctx.settings.work_changed = 0;
        insert_beat(ctx, 0, c.beat);
        EXPECT_EQ(notes_of(ctx, 0), c.expected) << "beat " << c.beat;
        EXPECT_EQ(ctx.patterns[0].beats_per_measure, 5);
        EXPECT_EQ(ctx.settings.work_changed, 1);
    }
}

TEST_F(PatternOpsTest, InsertBeatRefusedWhenMeasureWouldBeTooLong) {
    set_meter(0, 4, 16);
    // This is the 4x16 meter that BeatLimits expects can_insert_beat to refuse. So the meter stays
    // 4 and the note at 20 is not pushed on to 36.
    add(0, 0, 20, 1);
    insert_beat(ctx, 0, 0);
    EXPECT_EQ(ctx.patterns[0].beats_per_measure, 4);
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{20, 0, 1}}));
}

TEST_F(PatternOpsTest, ClearBeatDeletesOnlyNotesStartingInIt) {
    add(0, 0, 2, 4);  // starts before beat 1 and reaches into it: stays
    add(0, 1, 4, 1);
    add(0, 2, 7, 3);
    add(0, 3, 8, 1);
    ctx.settings.work_changed = 0;
    // Beat 1 covers divisions 4 to 7, so the notes starting at 4 and 7 go, and those at 2 and 8
    // stay.
    clear_beat(ctx, 0, 1);
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{2, 0, 4}, {8, 3, 1}}));
    EXPECT_EQ(ctx.settings.work_changed, 1);
}

TEST_F(PatternOpsTest, DeleteBeatPullsAndShortensNotes) {
    add(0, 0, 2, 4);   // ends inside beat 1: cut at its start
    add(0, 1, 3, 10);  // spans beat 1: one beat shorter
    add(0, 2, 9, 1);   // after it: one beat earlier
    add(0, 3, 5, 1);   // inside it: deleted
    add(0, 4, 0, 2);   // before it: unchanged
    add(0, 5, 15, 1);
    // Beat 1 is divisions 4 to 7. The note covering 2..5 is cut to length 2, and the one covering
    // 3..12 loses 4, leaving length 6. Starts 9 and 15 move back to 5 and 11. The note at 5 is
    // deleted.
    delete_beat(ctx, 0, 1);
    EXPECT_EQ(notes_of(ctx, 0),
              (std::vector<NoteKey>{{0, 4, 2}, {2, 0, 2}, {3, 1, 6}, {5, 2, 1}, {11, 5, 1}}));
    EXPECT_EQ(ctx.patterns[0].beats_per_measure, 3);
}

TEST_F(PatternOpsTest, DeletingTheOnlyBeatIsRefused) {
    set_meter(0, 1, 4);
    add(0, 0, 1, 2);
    delete_beat(ctx, 0, 0);
    EXPECT_EQ(ctx.patterns[0].beats_per_measure, 1);
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{1, 0, 2}}));
}

TEST_F(PatternOpsTest, ClearLineLeavesOtherLines) {
    add(0, 3, 0, 1);
    add(0, 4, 0, 1);
    add(0, 3, 5, 2);
    add(0, 2, 9, 1);
    clear_line(ctx, 0, 3);
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{0, 4, 1}, {9, 2, 1}}));
}

TEST_F(PatternOpsTest, CopyLineReplacesTargetNotes) {
    add(0, 2, 0, 1, 1);
    add(0, 2, 6, 3, 7);
    add(0, 5, 1, 1);  // replaced
    add(0, 7, 4, 1);
    ASSERT_TRUE(copy_line(ctx, 0, 2, 5));
    EXPECT_EQ(line_spans(0, 5), (std::vector<Span>{{0, 1}, {6, 3}}));
    EXPECT_EQ(line_spans(0, 2), (std::vector<Span>{{0, 1}, {6, 3}}));
    EXPECT_EQ(line_spans(0, 7), (std::vector<Span>{{4, 1}}));
    // Division 7 lies inside the copied note 6..8, not at its start, so find_note_at is expected
    // to find the note covering it. Its loudness of 7 shows the copy kept the source's loudness.
    const int index = find_note_at(ctx, 0, 5, 7);
    ASSERT_GE(index, 0);
    EXPECT_EQ(note_at(ctx, 0, index).loudness, 7);
}

TEST_F(PatternOpsTest, CopyOrMoveLineOntoItselfDoesNothing) {
    add(0, 2, 0, 1);
    add(0, 2, 6, 3);
    const std::vector<NoteKey> before = notes_of(ctx, 0);
    ctx.settings.work_changed = 0;
    EXPECT_TRUE(copy_line(ctx, 0, 2, 2));
    EXPECT_TRUE(move_line(ctx, 0, 2, 2));
    EXPECT_EQ(notes_of(ctx, 0), before);
    EXPECT_EQ(ctx.settings.work_changed, 0);
}

TEST_F(PatternOpsTest, CopyLineIntoFullStoreKeepsWhatWasCopied) {
    int messages = 0;
    // Counts the store-full messages, and each one must carry number 1.
    ctx.hooks.show_message = [&](Context&, int n) {
        EXPECT_EQ(n, 1);
        ++messages;
        return false;
    };
    for (int start : {0, 4, 8, 12}) add(0, 1, start, 2);
    add(0, 6, 3, 1);  // the target's note frees one record when deleted
    leave_free(1);
    EXPECT_FALSE(copy_line(ctx, 0, 1, 6));
    EXPECT_EQ(line_spans(0, 6), (std::vector<Span>{{0, 2}, {4, 2}}));
    EXPECT_EQ(messages, 1);
}

TEST_F(PatternOpsTest, MoveLine) {
    add(0, 1, 0, 2, 3);
    add(0, 1, 8, 1, 5);
    add(0, 9, 4, 1);
    ASSERT_TRUE(move_line(ctx, 0, 1, 9));
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{0, 9, 2}, {8, 9, 1}}));
}

TEST_F(PatternOpsTest, FailedMoveKeepsTheSourceNotes) {
    for (int start : {0, 4, 8}) add(0, 1, start, 2);
    leave_free(1);
    EXPECT_FALSE(move_line(ctx, 0, 1, 6));
    EXPECT_EQ(line_spans(0, 1), (std::vector<Span>{{0, 2}, {4, 2}, {8, 2}}));
    EXPECT_EQ(line_spans(0, 6), (std::vector<Span>{{0, 2}}));
}

TEST_F(PatternOpsTest, OffsetLineWrapsAroundTheMeasure) {
    struct Case {
        int offset;
        std::vector<Span> before, after;
    };
    // The measure has 16 divisions. An offset of -1 moves 0 round to 15 and 15 to 14. An offset of
    // +3 takes 14 to 17, which wraps to 1 with length 2 kept. The note at 12 of length 4 lands on
    // 15 and is clipped to 1. -17 takes 0 to 15. Offset 0 only shows that the list is sorted by
    // start.
    const Case cases[] = {
        {-1, {{0, 1}, {15, 1}}, {{14, 1}, {15, 1}}},
        {3, {{14, 2}}, {{1, 2}}},
        {3, {{5, 2}, {12, 4}}, {{8, 2}, {15, 1}}},  // 12 + 3 = 15 runs past the end: clipped
        {-17, {{0, 1}}, {{15, 1}}},                  // more than a measure back
        {0, {{12, 4}, {3, 1}}, {{3, 1}, {12, 4}}},
    };
    for (const Case& c : cases) {
        release_pattern_notes(ctx, 0);
        for (const Span& s : c.before) add(0, 4, s.start, s.length);
        add(0, 3, 1, 1);
        offset_line(ctx, 0, 4, c.offset);
        EXPECT_EQ(line_spans(0, 4), c.after) << "offset " << c.offset;
        EXPECT_EQ(line_spans(0, 3), (std::vector<Span>{{1, 1}}));
    }
}

TEST_F(PatternOpsTest, OffsetKeepsLoudness) {
    add(0, 0, 2, 1, 9);
    add(0, 0, 6, 1, 0);
    // An offset of +5 takes the notes at 2 and 6 to 7 and 11, and their loudness of 9 and 0 must
    // come with them.
    offset_line(ctx, 0, 0, 5);
    EXPECT_EQ(note_at(ctx, 0, find_note_at(ctx, 0, 0, 7)).loudness, 9);
    EXPECT_EQ(note_at(ctx, 0, find_note_at(ctx, 0, 0, 11)).loudness, 0);
}

// Gives every line a note whose start is its old line number, sorts, and
// checks that each note still sits on the line it started on.
class SortLinesTest : public PatternOpsTest {
protected:
    void SetUp() override {
        PatternOpsTest::SetUp();
        Pattern& p = ctx.patterns[0];
        for (int i = 0; i < kLineCount; ++i) {
            std::snprintf(p.lines[i].name.data(), p.lines[i].name.size(), "L%d", i % kLineCount);
            p.lines[i].channel = 2;
            p.lines[i].key = 50;  // equal keys: the old order decides
            add(0, i, i, 1);
        }
    }

    void expect_notes_followed_their_lines() {
        const Pattern& p = ctx.patterns[0];
        ASSERT_EQ(p.note_count, kLineCount);
        // Starts are old line numbers, so the name of the line a note now sits on must read "L"
        // followed by its start.
        for (const auto& [start, line, length] : notes_of(ctx, 0))
            EXPECT_EQ(std::string(p.lines[line].name.data()), "L" + std::to_string(start));
    }
};

TEST_F(SortLinesTest, OrdersByChannelThenKeyDescending) {
    Pattern& p = ctx.patterns[0];
    p.lines[0] = {.channel = 1, .key = 60, .fill_percent = 30, .fill_loudness = 2, .muted = 1,
                  .port_mask = 6};
    std::snprintf(p.lines[0].name.data(), p.lines[0].name.size(), "L0");
    p.lines[1].channel = 0;
    p.lines[1].key = 36;
    p.lines[2].channel = 0;
    p.lines[2].key = 38;
    p.lines[0].reserved_64 = 9;
    p.solo_line = 0;
    // Channel ascends and key descends. Channel 0 gives L2 (key 38) before L1 (key 36), then
    // channel 1 gives L0. The channel 2 lines all have key 50 and keep their old order.
    sort_lines(ctx, 0);

    std::vector<std::string> names;
    for (const PatternLine& line : p.lines) names.emplace_back(line.name.data());
    std::vector<std::string> expected{"L2", "L1", "L0"};
    for (int i = 3; i < kLineCount; ++i) expected.push_back("L" + std::to_string(i));
    EXPECT_EQ(names, expected);
    expect_notes_followed_their_lines();
    EXPECT_EQ(line_spans(0, 2), (std::vector<Span>{{0, 1}}));  // old line 0's note
    // The whole line moved, playing options included.
    const PatternLine& moved = p.lines[2];
    EXPECT_EQ(moved.channel, 1);
    EXPECT_EQ(moved.key, 60);
    EXPECT_EQ(moved.reserved_64, 9);
    EXPECT_EQ(moved.fill_percent, 30);
    EXPECT_EQ(moved.fill_loudness, 2);
    EXPECT_EQ(moved.muted, 1);
    EXPECT_EQ(moved.port_mask, 6);
    // solo_line is expected to stay 0 even though the line it named moved to index 2.
    EXPECT_EQ(p.solo_line, 0);
}

TEST_F(SortLinesTest, LinesOutsideTheRangesKeepTheirNotes) {
    Pattern& p = ctx.patterns[0];
    p.lines[5].key = -56;     // a stored byte of 200
    p.lines[6].channel = 20;
    p.lines[7].key = 0;
    sort_lines(ctx, 0);
    expect_notes_followed_their_lines();
    EXPECT_EQ(std::string(p.lines[0].name.data()), "L5");
    EXPECT_EQ(std::string(p.lines[18].name.data()), "L7");
    EXPECT_EQ(std::string(p.lines[19].name.data()), "L6");
}

class CopyPatternInfoTest : public PatternOpsTest {
protected:
    // Pattern 1 gets a 3x6 meter of 18 divisions. Its notes start at 0 (length 3, loudness 8), 10
    // (length 8) and 17. Pattern 2 holds one note, at 5 with length 5.
    void SetUp() override {
        PatternOpsTest::SetUp();
        Pattern& src = ctx.patterns[1];
        src.beats_per_measure = 3;
        src.divisions_per_beat = 6;
        src.key_transpose = -5;
        src.loudness_offset = 2;
        src.tempo_scale = 1.5f;
        src.swing_index = 7;
        src.division_ticks[0] = 111;
        src.program_set[3].program = 42;
        src.solo_line = 4;
        src.lines[9].key = 99;
        src.lines[9].muted = 1;
        std::strcpy(src.name.data(), "Source");
        add(1, 0, 0, 3, 8);
        add(1, 9, 10, 8, 2);
        add(1, 3, 17, 1);
        add(2, 5, 5, 5);
    }
};

TEST_F(CopyPatternInfoTest, CopiesEverythingButTheName) {
    // As the tests below use them, the three flags choose the pattern settings, the line data and
    // the notes.
    ASSERT_TRUE(copy_pattern_info(ctx, 1, 2, true, true, true));
    const Pattern& src = ctx.patterns[1];
    const Pattern& dst = ctx.patterns[2];
    EXPECT_EQ(dst.beats_per_measure, 3);
    EXPECT_EQ(dst.divisions_per_beat, 6);
    EXPECT_EQ(dst.key_transpose, -5);
    EXPECT_EQ(dst.loudness_offset, 2);
    EXPECT_EQ(dst.tempo_scale, 1.5f);
    EXPECT_EQ(dst.swing_index, 7);
    EXPECT_EQ(dst.division_ticks, src.division_ticks);
    EXPECT_EQ(dst.program_set[3].program, 42);
    EXPECT_EQ(dst.solo_line, 4);
    EXPECT_EQ(dst.lines[9].key, 99);
    EXPECT_EQ(dst.lines[9].muted, 1);
    EXPECT_EQ(std::string(dst.name.data()), "Pattern 3");
    EXPECT_EQ(notes_of(ctx, 2), notes_of(ctx, 1));
    EXPECT_EQ(note_at(ctx, 2, 0).loudness, 8);
    EXPECT_EQ(ctx.settings.work_changed, 1);
}

TEST_F(CopyPatternInfoTest, NotesIntoAShorterMeterAreClippedOrDropped) {
    // Only notes go into pattern 0's 16 divisions, so the meter stays 4x4. The note at 10 of
    // length 8 is cut to 6, and the note at 17 is dropped.
    ASSERT_TRUE(copy_pattern_info(ctx, 1, 0, false, false, true));
    EXPECT_EQ(ctx.patterns[0].beats_per_measure, 4);
    EXPECT_EQ(ctx.patterns[0].divisions_per_beat, 4);
    EXPECT_EQ(notes_of(ctx, 0), (std::vector<NoteKey>{{0, 0, 3}, {10, 9, 6}}));
}

TEST_F(CopyPatternInfoTest, SettingsAloneNormalizeTheTargetsNotes) {
    ctx.patterns[1].beats_per_measure = 2;
    ctx.patterns[1].divisions_per_beat = 4;
    // Settings alone give pattern 2 the 2x4 meter of 8 divisions, so its own note at 5 is cut from
    // length 5 to 3.
    ASSERT_TRUE(copy_pattern_info(ctx, 1, 2, true, false, false));
    EXPECT_EQ(notes_of(ctx, 2), (std::vector<NoteKey>{{5, 5, 3}}));
    EXPECT_EQ(ctx.patterns[2].lines[9].key, 72 - 9);
}

TEST_F(CopyPatternInfoTest, KitInfoAloneLeavesNotesAndMeter) {
    ASSERT_TRUE(copy_pattern_info(ctx, 1, 2, false, true, false));
    EXPECT_EQ(ctx.patterns[2].lines[9].key, 99);
    EXPECT_EQ(ctx.patterns[2].beats_per_measure, 4);
    EXPECT_EQ(notes_of(ctx, 2), (std::vector<NoteKey>{{5, 5, 5}}));
}

TEST_F(CopyPatternInfoTest, OntoItselfDoesNothing) {
    const std::vector<NoteKey> before = notes_of(ctx, 1);
    ctx.settings.work_changed = 0;
    EXPECT_TRUE(copy_pattern_info(ctx, 1, 1, true, true, true));
    EXPECT_EQ(notes_of(ctx, 1), before);
    EXPECT_EQ(ctx.settings.work_changed, 0);
}

TEST_F(CopyPatternInfoTest, FullStoreLeavesTargetWithoutNotes) {
    leave_free(1);  // with the target's one note released: two, three needed
    EXPECT_FALSE(copy_pattern_info(ctx, 1, 2, false, false, true));
    // The failed copy is expected to leave pattern 2 with no notes at all, while pattern 1 keeps
    // its three.
    EXPECT_EQ(ctx.patterns[2].note_count, 0);
    EXPECT_EQ(ctx.patterns[1].note_count, 3);
}

TEST_F(CopyPatternInfoTest, CopyIntoThePlayingPatternParksItsCursor) {
    add(0, 1, 1, 1);
    add(0, 2, 2, 1);
    // Starts a pass over pattern 0 and consumes one note, so the pass holds a position inside the
    // old list.
    test::start_pass(ctx, 0);
    test::consume_note(ctx);
    ASSERT_TRUE(copy_pattern_info(ctx, 1, 0, false, false, true));  // one note dropped
    ASSERT_EQ(ctx.patterns[0].note_count, 2);
    // The copied notes at 0 and 10 fit and the one at 17 is dropped. Both the cursor and
    // notes_done are expected at 2, the new count, past the last note.
    EXPECT_EQ(test::cursor_position(ctx, 0), 2);
    EXPECT_EQ(ctx.play.notes_done, 2);
}

TEST_F(PatternOpsTest, ScoreClear) {
    ctx.score.first_row = 7;
    ctx.score.first_measure = 40;
    ctx.score.measure_count = 300;
    ctx.score.number_interval = 8;
    ctx.score.pat[0] = 3;
    ctx.score.pat[kMeasureSlots - 1] = 49;
    ctx.play_settings.section_start = 5;
    ctx.play_settings.section_end = 90;
    ctx.play.range_start = 4;
    ctx.play.range_end = 80;
    ctx.settings.work_changed = 0;
    // Every value set above differs from its expected result, so each check shows a real reset.
    // number_interval is the one field expected to keep its value.
    score_clear(ctx);
    EXPECT_EQ(ctx.score.first_row, 0);
    EXPECT_EQ(ctx.score.first_measure, 0);
    EXPECT_EQ(ctx.score.measure_count, 32);
    EXPECT_EQ(ctx.score.number_interval, 8);
    EXPECT_EQ(ctx.play_settings.section_start, 0);
    EXPECT_EQ(ctx.play_settings.section_end, 31);
    EXPECT_EQ(ctx.play.range_start, 0);
    EXPECT_EQ(ctx.play.range_end, 31);
    EXPECT_EQ(ctx.score.pat, std::vector<int16_t>(kMeasureSlots, -1));
    EXPECT_EQ(ctx.settings.work_changed, 1);
}

}  // namespace
}  // namespace kadenzo::pattern
