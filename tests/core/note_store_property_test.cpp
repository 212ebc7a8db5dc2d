// A seeded random walk over the note store's operations, with a playback
// consuming notes in between. After every step: every record is in exactly one
// list or in the free chain, free_count plus all note counts is 6400, every
// list is ordered by start then line, and the playback cursor sits at notes_done.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/note_store.h"
#include "model/pattern_defaults.h"
#include "core_test_util.h"

namespace kadenzo {
namespace {

// Empty when every invariant holds, else what is wrong. Kept free of gtest
// assertions per record so that checking after every step stays cheap.
template <class... Parts>
std::string describe(const Parts&... parts) {
    // A fold expression streams every argument in turn, so a message can mix text and numbers in
    // one call.
    std::ostringstream os;
    (os << ... << parts);
    return os.str();
}

// owner maps each record to the pattern whose list holds it, to -1 for the free chain and to -2
// while unseen; the vector is passed in so one buffer serves every step.
std::string check_store(const Context& ctx, std::vector<int>& owner) {
    owner.assign(kNotePoolSize, -2);
    int total = ctx.store.free_count;
    for (int p = 0; p < kPatternCount; ++p) {
        const Pattern& pattern = ctx.patterns[p];
        total += pattern.note_count;
        NoteRef ref = pattern.notes;
        const Note* previous = nullptr;
        // Lists are walked by note_count, not until kNoNote, so a wrong count shows up as a bad
        // link or as a last note that still links on.
        for (int i = 0; i < pattern.note_count; ++i) {
            if (ref < 0 || ref >= kNotePoolSize) return describe("pattern ", p, " bad link at ", i);
            if (owner[ref] != -2) return describe("record ", ref, " linked twice");
            owner[ref] = p;
            const Note& note = ctx.store.pool[ref];
            // Order is by start, then by line; equal start and line pass, so two notes at the same
            // place are not rejected here.
            if (previous && !(previous->start < note.start ||
                              (previous->start == note.start && previous->line <= note.line)))
                return describe("pattern ", p, " out of order at ", i);
            if (i == pattern.note_count - 1 && note.next != kNoNote)
                return describe("pattern ", p, " last note links on");
            previous = &note;
            ref = note.next;
        }
    }
    // The total is checked before the free chain is walked; the chain must then hold exactly
    // free_count records, none of them in any list.
    if (total != kNotePoolSize) return describe("free_count + note counts = ", total);
    int free_records = 0;
    for (NoteRef ref = ctx.store.free_list; ref != kNoNote; ref = ctx.store.pool[ref].next) {
        if (ref < 0 || ref >= kNotePoolSize) return "bad link in the free chain";
        if (owner[ref] != -2) return describe("free record ", ref, " also in use");
        owner[ref] = -1;
        ++free_records;
    }
    if (free_records != ctx.store.free_count)
        return describe(free_records, " records chained free, free_count ", ctx.store.free_count);
    // While playing, the cursor's index in the play pattern must equal notes_done; a cursor
    // outside the list makes cursor_position return -1, which fails the check.
    if (ctx.rt.playing && test::cursor_position(ctx, ctx.play.play_pattern) != ctx.play.notes_done)
        return describe("cursor at ", test::cursor_position(ctx, ctx.play.play_pattern),
                        ", notes_done ", ctx.play.notes_done);
    return "";
}

// After normalize_pattern every note is at least one division long, ends within the measure, and
// starts no earlier than where the previous note on its line ended.
void check_normalized(const Context& ctx, int p) {
    const Pattern& pattern = ctx.patterns[p];
    const int m = pattern.measure_divisions();
    std::vector<int> line_end(kLineCount, 0);
    NoteRef ref = pattern.notes;
    for (int i = 0; i < pattern.note_count; ++i) {
        const Note& note = ctx.store.pool[ref];
        ASSERT_GE(note.length, 1);
        ASSERT_LE(note.start + note.length, m);
        ASSERT_GE(note.start, line_end[note.line]) << "overlap on line " << int(note.line);
        line_end[note.line] = note.start + note.length;
        ref = note.next;
    }
}

class RandomWalk {
public:
    explicit RandomWalk(unsigned seed) : rng_(seed) {}

    void step(Context& ctx) {
        // Only patterns 0 to 3 are touched, so notes pile up in a few lists; op splits 0..99 into
        // bands: 40 inserts, 20 deletes and 20 playback divisions in every hundred, the rest
        // rarer.
        const int p = pick(0, 3);
        const int op = pick(0, 99);
        if (op < 40) insert_random(ctx, p);
        else if (op < 60) delete_random(ctx, p);
        else if (op < 65) normalize(ctx, p);
        else if (op < 68) change_meter(ctx, p);
        else if (op < 71) allocate_random(ctx, p);
        else if (op < 73) release_pattern_notes(ctx, p);
        else if (op < 75) reset_pattern(ctx, p, pick(0, 1) == 1);
        else if (op < 95) play_division(ctx);
        else start_or_stop(ctx, p);
    }

    // Set to the pattern that normalize last worked on, directly or through change_meter; the test
    // clears it before each step so it knows whether to check normalization.
    int last_normalized = -1;

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void insert_random(Context& ctx, int p) {
        const int m = ctx.patterns[p].measure_divisions();
        const int start = pick(0, m - 1);
        // The length is drawn from 1 to m - start, so the note fits in the measure; the result of
        // insert_note is ignored, so rejected inserts are exercised too.
        insert_note(ctx, p, pick(0, kLineCount - 1), start, pick(1, m - start), pick(0, 9),
                    pick(0, 1) == 1);
    }
    void delete_random(Context& ctx, int p) {
        if (ctx.patterns[p].note_count > 0) delete_note(ctx, p, pick(0, ctx.patterns[p].note_count - 1));
    }
    void normalize(Context& ctx, int p) {
        normalize_pattern(ctx, p);
        last_normalized = p;
    }
    void change_meter(Context& ctx, int p) {
        ctx.patterns[p].beats_per_measure = static_cast<int16_t>(pick(1, 8));
        ctx.patterns[p].divisions_per_beat = static_cast<int16_t>(pick(1, 8));
        normalize(ctx, p);
    }
    void allocate_random(Context& ctx, int p) {
        // Up to 2500 notes at once can be more than the free chain holds, so
        // allocate_pattern_notes may fail; nothing is filled then.
        const int n = pick(0, 2500);
        const int m = ctx.patterns[p].measure_divisions();
        std::vector<Note> notes(n);
        for (Note& note : notes) {
            note.start = static_cast<int8_t>(pick(0, m - 1));
            note.line = static_cast<int8_t>(pick(0, kLineCount - 1));
            note.length = 1;
        }
        // Notes are sorted by start, then by line, before filling, since check_store tests that
        // list order right after this step.
        std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
            return a.start != b.start ? a.start < b.start : a.line < b.line;
        });
        if (!allocate_pattern_notes(ctx, p, n)) return;
        NoteRef ref = ctx.patterns[p].notes;
        for (int i = 0; i < n; ++i) {  // filled in order, as a loader does
            Note& note = ctx.store.pool[ref];
            note.start = notes[i].start;
            note.line = notes[i].line;
            note.length = notes[i].length;
            ref = note.next;
        }
    }
    // Each call consumes the note at the cursor; once every note is done it starts a new pass over
    // the same pattern.
    void play_division(Context& ctx) {
        if (!ctx.rt.playing) return;
        if (ctx.play.notes_done < ctx.patterns[ctx.play.play_pattern].note_count)
            test::consume_note(ctx);
        else
            test::start_pass(ctx, ctx.play.play_pattern);
    }
    void start_or_stop(Context& ctx, int p) {
        if (ctx.rt.playing) {
            // Stopping sets the cursor to kNoNote and notes_done to 0, so check_store has no
            // cursor to check until the next start.
            ctx.rt.playing = 0;
            ctx.play.note_cursor = kNoNote;
            ctx.play.notes_done = 0;
        } else {
            test::start_pass(ctx, p);
        }
    }

    std::mt19937 rng_;
};

TEST(NoteStoreProperty, InvariantsHoldAfterEveryOperation) {
    // Fixed seeds make every failure reproducible; SCOPED_TRACE adds the seed and the step to each
    // failure message.
    for (unsigned seed : {1u, 2u, 3u, 20240611u}) {
        auto ctx = test::make_context();
        RandomWalk walk(seed);
        std::vector<int> owner;
        for (int i = 0; i < 3000; ++i) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << i);
            walk.last_normalized = -1;
            walk.step(*ctx);
            ASSERT_EQ(check_store(*ctx, owner), "");
            if (walk.last_normalized >= 0) {
                ASSERT_NO_FATAL_FAILURE(check_normalized(*ctx, walk.last_normalized));
            }
        }
    }
}

}  // namespace
}  // namespace kadenzo
